// The exact seek (Player_Seek with the exact flag, as the Left and Right
// keys step a clip) on clips whose pictures carry their own number, through
// the reader and the real decoders: MPEG-4 with B-VOPs in open GOPs, laid out
// by mkclip and by FFmpeg's muxer, and H.263. The seek shows the picture at
// its target, the last one whose time is not after it, and no other picture
// on the way: paused or playing, across key frames, at the clip's start and
// end. Paused, the clip stands at the target.
#include <atomic>

#include "numbered_spine.h"

namespace {

const NumberedClip kClips[] = {
    {"Mpeg4BVops", "numbered_mpeg4_bvop.mp4", numbered::k15},
    {"Mpeg4BVopsFfmpegMuxer", "numbered_mpeg4_bvop_ffmpeg.mp4", numbered::k15},
    {"H263", "numbered_h263.mp4", numbered::k15},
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

// An exact seek asked as soon as the clip plays, the time held until then,
// comes before the decoder has met a B-VOP. The B-VOPs shown just before a
// key frame, decoded after it, refer to the picture before that key frame:
// this seek too starts from the key frame before, and the playing clip goes
// on from the picture at the target.
TEST_P(ExactSeekTest, SeekAsSoonAsItPlaysShowsTheBVopBeforeAKeyFrame) {
    const NumberedClip& c = GetParam();
    rate = c.rate;
    path = kDir + "/" + c.file;
    wide = std::u16string(path.begin(), path.end());
    name = wide.c_str();
    obs.name = name;
    display.keepBlocks = true;
    sim::Speed() = 2;
    std::atomic<bool> asked{false};
    std::vector<sim::Pacer::Rule> rules = {
        {[&asked] { return !asked.load(); }, [] { return uint64_t(0); }},
        PictureRule(player, &display, rate.TimeOf(rate.pictures - 1))};
    for (const sim::Pacer::Rule& r : SoundRules(player, &audio, kOutputLagMs, kSoundAheadMs))
        rules.push_back(r);
    pacer.Start(rules);
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING; }));
    const uint32_t target = 4900;  // a B-VOP shown before the key frame at 5000
    ASSERT_EQ(1, Player_Seek(player, target, 1));
    asked = true;
    ASSERT_TRUE(WaitFor([&] { return Position() > target + 500; }, 10000))
        << "state " << State() << " position " << Position();
    const auto pics = display.Snapshot();
    int first = -1;
    for (const auto& p : pics)
        if (p.timeMs + 1000 >= target && p.timeMs < target + 1000) {
            first = Number(p);
            break;
        }
    EXPECT_EQ(rate.AtTime(target), first) << "the first picture after the seek";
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

// Seeks of the playing clip, exact and to a key frame, on and back: the
// picture that was decoded before the seek and waits for its time is not
// drawn while the seek is carried out (the application takes the first
// picture drawn after it for the seek's own), and once a picture of the
// seek is drawn no picture from before it follows.
TEST_P(ExactSeekTest, PlayingNoPictureFromBeforeTheSeekIsDrawnWhileItIsCarriedOut) {
    OpenPaused(0);
    if (HasFatalFailure()) return;
    // Each drawn picture with what the video task had seen then.
    struct Seen {
        uint32_t task, previous;
    };
    static std::vector<Seen>* seen;
    std::vector<Seen> drawn;
    size_t first;  // the picture drawn first
    {
        std::lock_guard<std::mutex> g(display.lock);
        first = display.pictures.size();
        seen = &drawn;
        display.clockNow = [](void* p) {
            PlayerContext* ctx = static_cast<PlayerContext*>(p);
            seen->push_back({ctx->videoSeen.load(), ctx->previous.load()});
            return Clock_GetTime(ctx->clock);
        };
    }
    // The player draws on after a failed assertion: the record ends with
    // the test.
    struct Unhook {
        RecordingDisplay& display;
        ~Unhook() {
            std::lock_guard<std::mutex> g(display.lock);
            display.clockNow = nullptr;
        }
    } unhook{display};
    ASSERT_EQ(1, Player_Play(player));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING; }));
    struct Case {
        uint32_t targetMs, exact;
    };
    const Case cases[] = {{9000, 1}, {3000, 0}, {15000, 1}, {6000, 0}, {12100, 1}, {2000, 1}};
    uint32_t fromMs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("seek to " + std::to_string(c.targetMs) + (c.exact ? ", exact" : ""));
        ASSERT_TRUE(WaitFor(
            [&] { return State() == PLAYER_STATE_PLAYING && Position() > fromMs + 700; }, 10000));
        size_t before;
        {
            std::lock_guard<std::mutex> g(display.lock);
            before = display.pictures.size();
        }
        ASSERT_EQ(1, Player_Seek(player, c.targetMs, c.exact));
        ASSERT_TRUE(WaitFor(
            [&] {
                const uint32_t p = Position();
                return State() == PLAYER_STATE_PLAYING && p > c.targetMs + 500 &&
                       p < c.targetMs + 1000;
            },
            10000))
            << "state " << State() << " position " << Position();
        std::vector<RecordingDisplay::Picture> pics;
        std::vector<Seen> states;
        {
            std::lock_guard<std::mutex> g(display.lock);
            pics = display.pictures;
            states = drawn;
        }
        ASSERT_EQ(pics.size(), first + states.size());
        bool sought = false;
        for (size_t i = before; i < pics.size(); ++i) {
            const Seen& at = states[i - first];
            const bool carryingOut =
                at.task == PLAYER_STATE_SEEK ||
                (at.task == PLAYER_STATE_READY && at.previous == PLAYER_STATE_SEEK);
            EXPECT_FALSE(carryingOut)
                << "picture at " << pics[i].timeMs << " drawn while the seek was carried out";
            const bool near =
                pics[i].timeMs + 1000 >= c.targetMs && pics[i].timeMs <= c.targetMs + 1500;
            if (sought) {
                EXPECT_TRUE(near) << "picture at " << pics[i].timeMs << " after the seek's";
            }
            sought = sought || near;
        }
        EXPECT_TRUE(sought) << "no picture of the seek";
        fromMs = c.targetMs;
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, ExactSeekTest, ::testing::ValuesIn(kClips),
                         [](const ::testing::TestParamInfo<NumberedClip>& i) {
                             return std::string(i.param.name);
                         });

// The same pictures in H.264, which the player does not decode: it plays the
// sound alone (a key frame each second). The exact seeks go by the sound, not
// by the key frames of the video it does not show: paused, the clip stands at
// each target, Right after Right; playing, it goes on from the target. A
// seek that is not exact goes to the sound's nearest frame.
class SoundAloneExactSeekTest : public NumberedSpineTest {
protected:
    static void SetUpTestSuite() { MakeClips(); }
    // Waits until the paused clip stands at the target of an exact seek.
    void SeekPausedTo(uint32_t targetMs) {
        ASSERT_EQ(1, Player_Seek(player, targetMs, 1));
        EXPECT_TRUE(WaitFor(
            [&] { return State() == PLAYER_STATE_PAUSED && Position() == targetMs; }, 10000))
            << "sought " << targetMs << ": state " << State() << ", stands at " << Position();
    }
};

TEST_F(SoundAloneExactSeekTest, StandsAtTheTargetNotAtTheVideosKeyFrame) {
    OpenPlaying({"H264", "numbered_h264.mp4", numbered::k15});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitFor([&] { return Position() > 300; })) << "states " << obs.StateList();
    ASSERT_EQ(0u, player->hasVideo.load()) << "the H.264 pictures are decoded: not this clip";
    ASSERT_EQ(1, Player_Pause(player));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }));

    SeekPausedTo(1536);
    // Right ten times, as the keys send it: 100 ms on from where it stands.
    for (int i = 0; i < 10 && !HasFailure(); ++i) SeekPausedTo(Position() + 100);
    // On and around the video's key frames, far on and back.
    for (uint32_t t : {2999u, 3000u, 3010u, 4934u, 12345u, 7100u}) {
        if (HasFailure()) return;
        SeekPausedTo(t);
    }
    // A seek that is not exact goes to the sound's frame nearest the target
    // (64 ms each), not to the video's key frame nearest it.
    for (uint32_t t : {2400u, 7600u, 15450u}) {
        SCOPED_TRACE("not exact, to " + std::to_string(t));
        ASSERT_EQ(1, Player_Seek(player, t, 0));
        ASSERT_TRUE(WaitFor([&] {
            const uint32_t p = Position();
            return State() == PLAYER_STATE_PAUSED && p + 64 > t && p < t + 64;
        })) << "state "
            << State() << ", stands at " << Position();
    }

    // Playing, it goes on from the target.
    ASSERT_EQ(1, Player_Play(player));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING; }));
    for (uint32_t t : {5900u, 10950u, 9050u}) {
        SCOPED_TRACE("playing, sought " + std::to_string(t));
        size_t from;
        {
            std::lock_guard<std::mutex> g(obs.lock);
            from = obs.states.size();
        }
        ASSERT_EQ(1, Player_Seek(player, t, 1));
        uint32_t resumed = 0;
        ASSERT_TRUE(WaitFor([&] { return obs.ResumedAt(from, &resumed); }, 10000))
            << "states " << obs.StateList();
        EXPECT_GE(resumed, t) << "went on from before the target";
        EXPECT_LT(resumed, t + 300) << "went on from past the target";
    }
}

}  // namespace
