// A clip on the real wave and DirectDraw outputs, driven as the main dialog
// drives it: paused, sought to its start, played again and given the speed
// of the Faster and Slower buttons once it plays, then paused as soon as it
// is seen moving. At every speed the clip must move, never well ahead of
// that speed, and the pause must hold it.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "engine/player.h"
#include "tests/harness/harness.h"
#include "tests/harness/player_window.h"

namespace {

// 4 s, sound at 32000 Hz (so the wave device reopens at rates such as
// 15999 Hz and 63999 Hz).
const std::string kClip =
    std::string(DC_TESTDATA) + "/card/RIVAVEZU/INFINITE/INFI_20240315_093004.mp4";

struct Observer {
    PlayerContext* player = nullptr;
    std::atomic<int> opened{0}, ended{0};
    static void OnOpened(void* u) { static_cast<Observer*>(u)->opened++; }
    static void OnEnded(void* u) { static_cast<Observer*>(u)->ended++; }
    static void OnStatus(void*) {}
};

struct Look {
    uint32_t state = 0, positionMs = 0;
    DWORD tick = 0;
};

Look LookAt(PlayerContext* player) {
    PlayerStatus st = {};
    Player_PeekStatus(player, &st);
    return {st.state, st.positionMs, GetTickCount()};
}

class PlayerSpeedPauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(uitest::WineFileExists(kClip))
            << "no sample card at " << kClip << " (the testdata_card setup makes it: tools/mkcard)";
        ASSERT_NE(0u, waveOutGetNumDevs())
            << "no wave output device (scripts/win-env.sh start runs a sound server for it)";
        window = uitest::MakeTopWindow(100, 100, 320, 240);
        ASSERT_NE(nullptr, window->hwnd());
        player = uitest::CreateObservedPlayer(&obs);
        ASSERT_NE(nullptr, player);
        uitest::SetWindowOutputs(player, window->hwnd(), PLAYER_VIDEO_OUTPUT_DDRAW,
                                 PLAYER_AUDIO_OUTPUT_WAVE);
        name = uitest::WineName(kClip);
    }
    void TearDown() override {
        if (!player) return;
        auto destroyed = std::async(std::launch::async, [this] { Player_Destroy(player); });
        EXPECT_EQ(std::future_status::ready, destroyed.wait_for(std::chrono::seconds(10)));
    }
    bool Until(const std::function<bool()>& f, DWORD ms = 5000) { return uitest::PumpUntil(f, ms); }
    bool InState(uint32_t s) { return LookAt(player).state == s; }

    Observer obs;
    std::unique_ptr<uitest::RecordingWindow> window;
    PlayerContext* player = nullptr;
    std::u16string name;
};

// How closely the steps follow each other: the dialog's play/pause button
// and slider may be pressed before the engine has finished the last step.
struct Timing {
    const char* name;
    bool waitForSeek;   // the seek has landed before the play
    uint32_t windowMs;  // played this long once seen moving, then paused
};

class PlayerSpeedPauseTimingTest : public PlayerSpeedPauseTest,
                                   public ::testing::WithParamInterface<Timing> {};

// The order of the dialog's buttons from 1x: Faster, Faster, Slower twice,
// Slower; each speed reached while the clip is paused and set once it
// plays again.
TEST_P(PlayerSpeedPauseTimingTest, PlaysOnAtEachSpeedAfterAPauseAndThePauseHolds) {
    const Timing& t = GetParam();
    PlayerOpenParams p = {};
    p.fileName = name.c_str();
    p.rewindAtEnd = 1;
    ASSERT_EQ(1, Player_Open(player, &p));
    ASSERT_TRUE(
        Until([&] { return InState(PLAYER_STATE_PLAYING) && LookAt(player).positionMs > 0; }));
    ASSERT_EQ(1, Player_Pause(player));
    ASSERT_TRUE(Until([&] { return InState(PLAYER_STATE_PAUSED); }));

    const uint32_t speeds[] = {150, 200, 100, 50};
    for (int round = 0; round < 2; ++round) {
        for (uint32_t speed : speeds) {
            SCOPED_TRACE("speed " + std::to_string(speed) + ", round " + std::to_string(round));
            ASSERT_EQ(1, Player_Seek(player, 0, 0));
            if (t.waitForSeek) {
                ASSERT_TRUE(Until([&] {
                    Look l = LookAt(player);
                    return l.state == PLAYER_STATE_PAUSED && l.positionMs < 100;
                })) << LookAt(player).state
                    << " at " << LookAt(player).positionMs;
            }
            ASSERT_EQ(1, Player_Play(player)) << "state " << LookAt(player).state;
            ASSERT_TRUE(Until([&] { return InState(PLAYER_STATE_PLAYING); }, 1010));
            // From the start it was sought to, not from where it was paused.
            EXPECT_LT(LookAt(player).positionMs, 300u);
            ASSERT_EQ(1, Player_SetSpeed(player, speed));
            const Look start = LookAt(player);
            Look first;
            ASSERT_TRUE(Until(
                [&] {
                    first = LookAt(player);
                    return first.positionMs > start.positionMs;
                },
                3000))
                << "stands still at " << start.positionMs << " (state " << start.state << ")";
            if (t.windowMs) {
                // The window starts a little later: while the device reopened
                // at the new rate the clock ran on past the sound, which then
                // pulls it back (seen: 44 ms back in a window from the first
                // movement).
                uitest::PumpFor(300);
                first = LookAt(player);
                uitest::PumpFor(t.windowMs);
                const Look second = LookAt(player);
                const double wall = double(second.tick - first.tick);
                const double media = double(second.positionMs) - double(first.positionMs);
                // On the real device the clock follows the sound, which a
                // loaded machine plays slower than real time (seen: 153 ms
                // of clip in 515 at 1.5x beside 24 busy loops): in real time
                // the clip must move, and never run ahead of the speed by
                // more than the device's played reports (50 ms fragments,
                // each end of the window a report off) allow. Its rate at
                // each speed is held to the speed on simulated time
                // (ResumeAtSpeedTest in player_clip_mt_test) and measured by
                // bench/speed_clock_bench.py.
                EXPECT_GT(media, 0) << media << " ms in " << wall;
                EXPECT_LT(media, 1.6 * speed / 100.0 * wall + 150) << media << " ms in " << wall;
            }
            // Paused, it stays where it stopped.
            ASSERT_EQ(1, Player_Pause(player)) << "state " << LookAt(player).state;
            ASSERT_TRUE(Until([&] { return InState(PLAYER_STATE_PAUSED); }));
            uitest::PumpFor(150);
            const Look paused = LookAt(player);
            uitest::PumpFor(700);
            const Look later = LookAt(player);
            EXPECT_EQ(uint32_t(PLAYER_STATE_PAUSED), later.state);
            EXPECT_EQ(paused.positionMs, later.positionMs) << "the pause did not hold";
        }
    }
    EXPECT_EQ(0, obs.ended.load());
}

const Timing kTimings[] = {
    {"SeekLandedPausedAfterHalfASecond", true, 500},
    {"PlayRightAfterTheSeekPausedAtOnce", false, 0},
};

INSTANTIATE_TEST_SUITE_P(Dialog, PlayerSpeedPauseTimingTest, ::testing::ValuesIn(kTimings),
                         [](const ::testing::TestParamInfo<Timing>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
