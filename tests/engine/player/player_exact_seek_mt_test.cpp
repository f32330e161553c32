// The exact seek (Player_Seek with the exact flag, as the Left and Right
// keys step a clip) on clips whose pictures carry their own number, through
// the reader and the real decoders: MPEG-4 with B-VOPs in open GOPs, laid out
// by mkclip and by FFmpeg's muxer, and H.263. The seek shows the picture at
// its target, the last one whose time is not after it, and no other picture
// on the way: paused or playing, across key frames, at the clip's start and
// end. Paused, the clip stands at the target. A pause stands at the picture
// on the screen; the steps of the paused clip move the picture, each, and as
// many steps back as on come back to the picture they started from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "spine_fakes.h"
#include "spine_fixture.h"
#include "tests/support/numbered_clip.h"

namespace {

const std::string kDir = std::string(DC_TESTDATA) + "/numbered";

struct NumberedClip {
    const char* name;
    const char* file;
    numbered::Rate rate;
};

const NumberedClip kClips[] = {
    {"Mpeg4BVops", "numbered_mpeg4_bvop.mp4", numbered::k15},
    {"Mpeg4BVopsFfmpegMuxer", "numbered_mpeg4_bvop_ffmpeg.mp4", numbered::k15},
    {"H263", "numbered_h263.mp4", numbered::k15},
};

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

void PrintTo(const NumberedClip& c, std::ostream* os) { *os << c.name; }

// The number of a drawn picture, from its luma blocks; -1 when it is none
// of the clip's pictures.
int NumberOf(const RecordingDisplay::Picture& p, int pictures) {
    const size_t perRow = numbered::kWidth / 16;
    return numbered::Read(
        [&](int x, int y) {
            const size_t i = size_t(y / 16) * perRow + size_t(x / 16);
            return i < p.blocks.size() ? int(p.blocks[i] / 64) : -1;
        },
        pictures);
}

class NumberedSpineTest : public SpineTest {
protected:
    static void MakeClips() {
        const std::string cmd = "MKCLIP='" + std::string(DC_BINARY_DIR) +
                                "/tools/mkclip/mkclip' '" + std::string(DC_SOURCE_DIR) +
                                "/tests/engine/data/make_numbered_clips.sh' '" + kDir + "'";
        ASSERT_EQ(0, std::system(cmd.c_str())) << "make_numbered_clips.sh failed";
    }
    // Opens the clip, plays it, pauses it and seeks the paused clip to atMs.
    void OpenPaused(const NumberedClip& c, uint32_t atMs) {
        OpenPlaying(c);
        if (HasFatalFailure()) return;
        ASSERT_EQ(1, Player_Pause(player));
        ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }));
        ASSERT_TRUE(Redrawn());
        shown = Number(display.Snapshot().back());
        SeekPaused(atMs);
    }
    void OpenPlaying(const NumberedClip& c) {
        rate = c.rate;
        path = kDir + "/" + c.file;
        wide = std::u16string(path.begin(), path.end());
        name = wide.c_str();
        obs.name = name;
        display.keepBlocks = true;
        sim::Speed() = 2;
        PaceWithVideo(rate.TimeOf(rate.pictures - 1));
        ASSERT_EQ(1, Open());
        ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING; }));
    }
    int Number(const RecordingDisplay::Picture& p) const { return NumberOf(p, rate.pictures); }
    // The paused picture has been drawn a few times more: what is shown
    // now stays.
    bool Redrawn() {
        const size_t n = display.Snapshot().size();
        return WaitFor([&] { return display.Snapshot().size() >= n + 3; });
    }
    // An exact seek of the paused clip: waits until it has landed and
    // checks every picture drawn since the seek. The clip stands at the
    // target.
    void SeekPaused(uint32_t targetMs) {
        const int expected = rate.AtTime(targetMs);
        SCOPED_TRACE("seek to " + std::to_string(targetMs) + ", picture " +
                     std::to_string(expected));
        const size_t before = display.Snapshot().size();
        ASSERT_EQ(1, Player_Seek(player, targetMs, 1));
        // Paused again, a picture is drawn only once the seek has found it.
        ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }, 10000))
            << "state " << State() << " position " << Position();
        ASSERT_TRUE(Redrawn()) << "no picture after the seek";
        // Until the seek takes hold the paused picture is drawn again; from
        // the first other picture on, only the one at the target.
        const auto pics = display.Snapshot();
        size_t i = before;
        while (i < pics.size() && shown >= 0 && Number(pics[i]) == shown) ++i;
        for (; i < pics.size(); ++i)
            ASSERT_EQ(expected, Number(pics[i]))
                << "picture drawn at " << pics[i].timeMs << " after the seek";
        EXPECT_EQ(rate.TimeOf(expected), pics.back().timeMs);
        EXPECT_EQ(targetMs, Position()) << "the position is the target";
        shown = expected;
    }
    // Waits until the paused clip shows another picture than `from` (at
    // the clip's start or end, until it has drawn `from` again a few times
    // after the step), and takes it as shown.
    void Settle(int from, bool mayStay, size_t before) {
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto pics = display.Snapshot();
                if (State() != PLAYER_STATE_PAUSED || pics.size() < before + 3) return false;
                const int n = Number(pics.back());
                return n >= 0 && (n != from || mayStay);
            },
            10000))
            << "from picture " << from << ": state " << State() << ", picture "
            << Number(display.Snapshot().back()) << ", position " << Position();
        ASSERT_TRUE(Redrawn());
        shown = Number(display.Snapshot().back());
    }
    numbered::Rate rate = numbered::k15;
    std::string path;
    std::u16string wide;
    int shown = -1;
};

class ExactSeekTest : public NumberedSpineTest, public ::testing::WithParamInterface<NumberedClip> {
protected:
    static void SetUpTestSuite() { MakeClips(); }
    void OpenPaused(uint32_t atMs) { NumberedSpineTest::OpenPaused(GetParam(), atMs); }
};

// Seeks of the paused clip to targets on and around key frames (one a
// second; the B-VOPs shown just before a key frame are decoded after it),
// and to both ends.
TEST_P(ExactSeekTest, PausedShowsThePictureAtTheTarget) {
    OpenPaused(2500);
    if (HasFatalFailure()) return;
    const uint32_t targets[] = {
        3000,   // a key frame
        2999,   // the picture before it
        3010,   // between the key frame and the picture after it
        4900,   // a B-VOP shown before the key frame at 5000, decoded after it
        4934,   // the picture right before that key frame
        12345,  // far on
        1,      // the first picture
        0,      // the start
        19933,  // the last picture
        20000,  // the end, past the last picture
        7100,   // and back into the clip
    };
    for (uint32_t t : targets) {
        SeekPaused(t);
        if (HasFatalFailure()) return;
    }
}

// Right ten times, then Left ten times, as the keys do it: each step from
// the position shown, 100 ms on or back. Each shows the next picture in
// time order across the key frames; at the start Left stays there.
TEST_P(ExactSeekTest, StepsOfAHundredMillisecondsGoPictureByPicture) {
    OpenPaused(2700);
    if (HasFatalFailure()) return;
    struct Run {
        const char* name;
        int32_t stepMs;
        int steps;
    };
    const Run runs[] = {{"Right", 100, 10}, {"Left", -100, 10}, {"Left at the start", -100, 30}};
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        for (int i = 0; i < r.steps; ++i) {
            const int from = shown;
            const int64_t target = int64_t(Position()) + r.stepMs;
            SeekPaused(uint32_t(target < 0 ? 0 : target));
            if (HasFatalFailure()) return;
            if (from == 0 && r.stepMs < 0) {
                EXPECT_EQ(0, shown) << "the start holds";
                continue;
            }
            // 100 ms to the picture: the picture shown 100 ms on or back,
            // so less than a picture's time from 100 ms.
            const int64_t moved = int64_t(numbered::TimeOf(shown)) - numbered::TimeOf(from);
            EXPECT_EQ(r.stepMs > 0, moved > 0) << "step " << i << " went the wrong way";
            EXPECT_LT(std::llabs(moved - r.stepMs), 1000 / numbered::kFps + 1) << "step " << i;
        }
    }
    EXPECT_EQ(0, shown);
}

// A seek while playing shows no picture before its target: the playing
// clip goes on from the picture at the target.
TEST_P(ExactSeekTest, PlayingGoesOnFromThePictureAtTheTarget) {
    OpenPaused(0);
    if (HasFatalFailure()) return;
    ASSERT_EQ(1, Player_Play(player));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING; }));
    struct Case {
        const char* name;
        uint32_t fromMs, targetMs;
    };
    const Case cases[] = {
        {"on, a second after a key frame", 1000, 5900},
        {"back, just after a key frame", 12000, 10050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(1, Player_Seek(player, c.fromMs, 1));
        ASSERT_TRUE(WaitFor(
            [&] { return State() == PLAYER_STATE_PLAYING && Position() > c.fromMs + 300; }, 10000));
        const size_t before = display.Snapshot().size();
        ASSERT_EQ(1, Player_Seek(player, c.targetMs, 1));
        const int expected = numbered::AtTime(c.targetMs);
        ASSERT_TRUE(WaitFor(
            [&] {
                const uint32_t p = Position();
                return p > c.targetMs + 500 && p < c.targetMs + 1000;
            },
            10000))
            << "state " << State() << " position " << Position();
        // The pictures drawn before the seek took hold lie a second and
        // more from the target.
        const auto pics = display.Snapshot();
        int last = -1;
        for (size_t i = before; i < pics.size(); ++i) {
            if (pics[i].timeMs + 1000 < c.targetMs || pics[i].timeMs > c.targetMs + 1000 + 500)
                continue;
            const int n = Number(pics[i]);
            ASSERT_TRUE(n >= 0 && numbered::TimeOf(n) == pics[i].timeMs)
                << "picture drawn at " << pics[i].timeMs << " reads " << n;
            if (last < 0)
                EXPECT_EQ(expected, n) << "the first picture after the seek";
            else
                EXPECT_GE(n, last) << "back in time";
            last = n;
        }
        EXPECT_GE(last, expected + 5) << "plays on";
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, ExactSeekTest, ::testing::ValuesIn(kClips),
                         [](const ::testing::TestParamInfo<NumberedClip>& i) {
                             return std::string(i.param.name);
                         });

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
