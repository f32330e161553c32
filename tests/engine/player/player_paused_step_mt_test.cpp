// The paused clip's pause and steps on clips whose pictures carry their own
// number, at 5, 10, 15 and 30 pictures a second, MPEG-4 with B-VOPs and
// H.263, through the reader and the real decoders: a pause stands at the
// picture on the screen; each step of the paused clip moves the picture,
// and as many steps back as on come back to the picture they started from;
// a seek to the clip's duration stands on its last picture.
#include "numbered_spine.h"

namespace {

// The clips at every rate: the steps of 100 ms pass several pictures (30 a
// second), one or two (15), exactly one (10), or fall inside one (5).
const NumberedClip kRates[] = {
    {"Mpeg4BVops5", "numbered_mpeg4_bvop_5fps.mp4", numbered::k5},
    {"Mpeg4BVops10", "numbered_mpeg4_bvop_10fps.mp4", numbered::k10},
    {"Mpeg4BVops15", "numbered_mpeg4_bvop.mp4", numbered::k15},
    {"Mpeg4BVops30", "numbered_mpeg4_bvop_30fps.mp4", numbered::k30},
    {"H263_10", "numbered_h263_10fps.mp4", numbered::k10},
    {"H263_15", "numbered_h263.mp4", numbered::k15},
    {"H263_30", "numbered_h263_30fps.mp4", numbered::k30},
};

// The keys on the paused clip, at every rate: a step from the position 100 ms
// on or back, to the last picture not after its target, which the paused
// clip stands at; a step that would leave the picture in place (a picture
// longer than the step) moves on to the next picture in its direction and
// stands at its time.
class PausedStepTest : public NumberedSpineTest,
                       public ::testing::WithParamInterface<NumberedClip> {
protected:
    static void SetUpTestSuite() { MakeClips(); }
    void SetUp() override {
        NumberedSpineTest::SetUp();
        OpenPlaying(GetParam());
    }
    // Paused while playing, once the clip has played past atMs.
    void PauseAfter(uint32_t atMs) {
        ASSERT_TRUE(WaitFor([&] { return Position() >= atMs; }, 10000)) << Position();
        ASSERT_EQ(1, Player_Pause(player));
        ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }));
        ASSERT_TRUE(Redrawn());
        shown = Number(display.Snapshot().back());
        ASSERT_GE(shown, 0) << "the paused picture reads no number";
    }
    // A key's step from the position: waits for another picture (or, where
    // the picture may stay, for the step to have been drawn).
    void Step(int32_t deltaMs, bool mayStay = false) {
        const int from = shown;
        const size_t before = display.Snapshot().size();
        const int64_t target = int64_t(Position()) + deltaMs;
        ASSERT_EQ(1, Player_Seek(player, uint32_t(target < 0 ? 0 : target), 1));
        Settle(from, mayStay, before);
    }
    uint32_t Duration() {
        std::lock_guard<std::mutex> g(obs.lock);
        return obs.duration;
    }
};

// Paused in the middle of the clip, the clip stands at the picture on the
// screen, so the first step moves; ten steps on and ten back then come back
// to that picture, each moving it.
TEST_P(PausedStepTest, TenStepsOnAndTenBackComeBackToThePausedPicture) {
    PauseAfter(2300);
    if (HasFatalFailure()) return;
    const int start = shown;
    const RecordingDisplay::Picture paused = display.Snapshot().back();
    EXPECT_EQ(rate.TimeOf(start), paused.timeMs);
    EXPECT_EQ(paused.timeMs, Position()) << "the pause stands at the picture shown";
    struct Run {
        const char* name;
        int32_t stepMs;
    };
    const Run runs[] = {{"Right", 100}, {"Left", -100}};
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        for (int i = 0; i < 10; ++i) {
            const int from = shown;
            const uint32_t fromMs = Position();
            Step(r.stepMs);
            if (HasFatalFailure()) return;
            EXPECT_EQ(r.stepMs > 0, shown > from) << "step " << i << " from picture " << from;
            EXPECT_EQ(rate.AtTime(Position()), shown)
                << "step " << i << ": the picture shown is the last one not after the position";
            if (rate.TimeOf(1) <= 100)
                EXPECT_EQ(int64_t(fromMs) + r.stepMs, int64_t(Position()))
                    << "step " << i << ": the position is the step's target";
            else
                EXPECT_EQ(1, std::abs(shown - from)) << "step " << i << ": one picture a step";
        }
    }
    EXPECT_EQ(start, shown) << "not back at the picture the steps started from";
}

// A seek to the clip's duration (the seek slider's right end) while paused
// stands on the last picture at the end, paused, as the clip's own end
// shows it; from there Right stays and Left goes back a picture.
TEST_P(PausedStepTest, ASeekToTheEndStandsOnTheLastPicture) {
    PauseAfter(1000);
    if (HasFatalFailure()) return;
    const uint32_t duration = Duration();
    ASSERT_GT(duration, rate.TimeOf(rate.pictures - 1));
    size_t reports;
    {
        std::lock_guard<std::mutex> g(obs.lock);
        reports = obs.states.size();
    }
    const int last = rate.pictures - 1;
    const size_t before = display.Snapshot().size();
    ASSERT_EQ(1, Player_Seek(player, duration, 0));
    Settle(shown, false, before);
    if (HasFatalFailure()) return;
    EXPECT_EQ(last, shown);
    EXPECT_EQ(duration, Position());
    // It stays there, paused: the clip does not end or start over.
    const uint32_t t0 = sim::Now();
    ASSERT_TRUE(WaitFor([&] { return sim::Now() - t0 >= 500; }, 10000));
    EXPECT_EQ(uint32_t(PLAYER_STATE_PAUSED), State());
    EXPECT_EQ(duration, Position());
    EXPECT_EQ(last, Number(display.Snapshot().back()));
    {
        std::lock_guard<std::mutex> g(obs.lock);
        for (size_t i = reports; i < obs.states.size(); ++i) {
            EXPECT_NE(PLAYER_STATE_RANGE_END, obs.states[i]);
            EXPECT_NE(PLAYER_STATE_FINISHED, obs.states[i]);
        }
        EXPECT_EQ(0, obs.ended);
        EXPECT_TRUE(obs.errors.empty());
    }
    {
        SCOPED_TRACE("Right at the end");
        Step(100, true);
        if (HasFatalFailure()) return;
        EXPECT_EQ(last, shown);
    }
    {
        SCOPED_TRACE("Left from the end");
        Step(-100);
        if (HasFatalFailure()) return;
        EXPECT_EQ(last - 1, shown);
        EXPECT_EQ(rate.AtTime(Position()), shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, PausedStepTest, ::testing::ValuesIn(kRates),
                         [](const ::testing::TestParamInfo<NumberedClip>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
