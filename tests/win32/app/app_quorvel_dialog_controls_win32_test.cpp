// The main dialog's playback controls on a clip that plays, with the real
// engine: Left and Right (pressed, or held so that the keys come faster
// than the engine carries the steps out), the speed buttons, Space and the
// play button after a speed chosen while paused, and the seek thumb dragged
// while the clip plays. What the user asks is what happens, and the window
// thread leaves the engine's work to the engine: the controller is built on
// the engine's own operations and window port, each wrapped here to note
// the speeds set and whether the controller pumped messages on the window
// thread.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ThemeClass/controls/ThemeButton.h"
#include "app/player_ctrl_win32.h"
#include "tests/support/numbered_clip.h"
#include "tests/win32/app/app_quorvel_dialog_test.h"

using maindlg::Dialog;
using maindlg::PumpUntil;

namespace {

// What the wrapped bindings saw.
struct Seen {
    std::mutex lock;
    std::vector<std::pair<DWORD, uint32_t>> speeds;  // (thread, percent) of each speed set
    int pumps = 0;                                   // on the window thread, while counting
    bool counting = false;
    // While set, a playing engine is reported buffering, as it is for a
    // while after each seek of the playing clip.
    bool buffering = false;
    PlayerContext* engine = nullptr;  // the one whose status was read last
};
Seen g_seen;
DWORD g_windowThread = 0;

int SetSpeedNoted(PlayerContext* ctx, uint32_t percent) {
    {
        std::lock_guard<std::mutex> g(g_seen.lock);
        g_seen.speeds.push_back({GetCurrentThreadId(), percent});
    }
    return PlayerEngine_Api()->setSpeed(ctx, percent);
}

void GetStatusNoted(PlayerContext* ctx, PlayerStatus* status) {
    PlayerEngine_Api()->getStatus(ctx, status);
    std::lock_guard<std::mutex> g(g_seen.lock);
    g_seen.engine = ctx;
    if (g_seen.buffering && status->state == PLAYER_STATE_PLAYING)
        status->state = PLAYER_STATE_BUFFERING;
}

void ReportBuffering(bool on) {
    std::lock_guard<std::mutex> g(g_seen.lock);
    g_seen.buffering = on;
}

PlayerEngineApi NotingApi() {
    PlayerEngineApi api = *PlayerEngine_Api();
    api.setSpeed = SetSpeedNoted;
    api.getStatus = GetStatusNoted;
    return api;
}
const PlayerEngineApi g_api = NotingApi();

class NotingPort : public PlayerWindowPort {
public:
    void Post(CtrlWindow w, uint32_t m, uintptr_t wp, intptr_t lp) override {
        real()->Post(w, m, wp, lp);
    }
    void Send(CtrlWindow w, uint32_t m, uintptr_t wp, intptr_t lp) override {
        real()->Send(w, m, wp, lp);
    }
    bool IsEnabledWindow(CtrlWindow w) override { return real()->IsEnabledWindow(w); }
    bool ToWide(const char* t, char16_t* out, int n) override { return real()->ToWide(t, out, n); }
    void PumpSentMessages(uint32_t ms) override {
        Note(&Seen::pumps);
        real()->PumpSentMessages(ms);
    }
    void Trace(const char* line) override { real()->Trace(line); }

private:
    static PlayerWindowPort* real() { return PlayerWindowPort_Win32(); }
    static void Note(int Seen::*count) {
        std::lock_guard<std::mutex> g(g_seen.lock);
        if (g_seen.counting && GetCurrentThreadId() == g_windowThread) ++(g_seen.*count);
    }
};
NotingPort g_port;

std::vector<std::pair<DWORD, uint32_t>> SpeedsSet() {
    std::lock_guard<std::mutex> g(g_seen.lock);
    return g_seen.speeds;
}

void StartCounting() {
    std::lock_guard<std::mutex> g(g_seen.lock);
    g_seen.speeds.clear();
    g_seen.pumps = 0;
    g_seen.counting = true;
}

std::string ClipPath(const char* file) { return std::string(DC_TESTDATA) + "/numbered/" + file; }

class QuorvelDlgControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_windowThread = GetCurrentThreadId();
        {
            std::lock_guard<std::mutex> g(g_seen.lock);
            g_seen.speeds.clear();
            g_seen.counting = false;
            g_seen.buffering = false;
        }
        // The controller the dialog makes is built on the noting bindings.
        CPlayerCtrl::SetDefaultBindings(&g_api, &g_port);
        d.reset(new Dialog());
        p = d->dlg->GetPlayer();
        ASSERT_NE(nullptr, p);
    }
    void TearDown() override {
        d.reset();
        PlayerCtrl_UseWin32Bindings();
    }
    // Plays the clip from the start until it has played past fromMs.
    void Play(const char* file, int fromMs = 1500) {
        const std::string path = ClipPath(file);
        ASSERT_TRUE(uitest::WineFileExists(path))
            << path << " is missing: tests/engine/data/make_numbered_clips.sh makes it (the "
            << "ctest fixture app_numbered_clips_setup)";
        d->dlg->OpenSingleFile(uitest::WinePath(path).c_str());
        ASSERT_TRUE(PumpUntil([&] {
            return p->GetState() == CTRL_STATE_PLAYING && p->GetPosition() > fromMs;
        })) << "the clip does not play: state "
            << p->GetState() << ", at " << p->GetPosition();
    }
    // Paused with Space.
    void Pause() {
        d->Key(VK_SPACE);
        EXPECT_TRUE(PumpUntil([&] { return p->GetState() == CTRL_STATE_PAUSED; })) << "not paused";
    }
    // Paused, then at atMs as the keys' seek puts it there, with the thumb.
    void PauseAt(int atMs) {
        Pause();
        // Taken once the engine has come to rest paused.
        ASSERT_TRUE(PumpUntil([&] { return p->SeekFlagged(atMs) == 1; }));
        ASSERT_TRUE(PumpUntil([&] {
            return p->GetState() == CTRL_STATE_PAUSED && !p->IsSeekUnderWay() &&
                   p->GetPosition() == atMs && SliderPos() == atMs;
        })) << "not paused at "
            << atMs << " ms: at " << p->GetPosition();
    }
    int SliderPos() const { return d->dlg->GetSeekSlider()->GetPos(); }
    std::unique_ptr<Dialog> d;
    CPlayerCtrl* p = nullptr;
};

}  // namespace

// Right: ten single presses while a clip whose pictures the player does
// not decode plays (H.264: its sound plays, no picture is ever drawn), and
// a key held for 25 repeats, all queued before the first is taken, on a
// paused MPEG-4 clip, where each step goes from where the one before put
// the clip, so that the clip comes to rest 2.5 s on with the time label and
// the thumb there. The window thread never waits for a step: the controller
// pumps no messages there, and the keys' steps all reach the engine.
TEST_F(QuorvelDlgControlsTest, RightStepsWithoutHoldingTheWindow) {
    struct Case {
        const char* name;
        const char* file;
        int keys;
        bool held;  // else pressed one by one while the clip plays
    };
    const Case cases[] = {
        {"H.264 playing, ten presses", "numbered_h264.mp4", 10, false},
        {"MPEG-4 paused, a key held for 25 repeats", "numbered_mpeg4_bvop.mp4", 25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play(c.file);
        if (HasFatalFailure()) return;
        const int start = 3000;
        if (c.held) PauseAt(start);
        if (HasFatalFailure()) return;
        StartCounting();
        if (c.held) {
            const HWND to = d->FocusOrDialog();
            const LPARAM scan = LPARAM(MapVirtualKeyA(VK_RIGHT, MAPVK_VK_TO_VSC)) << 16 | 1 << 24;
            for (int i = 0; i < c.keys; ++i)
                PostMessageA(to, WM_KEYDOWN, VK_RIGHT, 1 | scan | (i ? LPARAM(1) << 30 : 0));
            PostMessageA(to, WM_KEYUP, VK_RIGHT, LPARAM(1 | scan | 0xC0000000u));
        } else {
            for (int i = 0; i < c.keys; ++i) d->Key(VK_RIGHT);
        }
        EXPECT_TRUE(PumpUntil([&] { return !p->IsSeekUnderWay(); })) << "the steps do not end";
        {
            std::lock_guard<std::mutex> g(g_seen.lock);
            g_seen.counting = false;
            EXPECT_EQ(0, g_seen.pumps) << "the window thread pumped messages for the engine";
        }
        if (!c.held) {
            EXPECT_TRUE(PumpUntil([&] { return p->GetState() == CTRL_STATE_PLAYING; }))
                << "the clip does not play on";
            continue;
        }
        const int target = start + 100 * c.keys;
        char label[16];
        std::snprintf(label, sizeof label, "00:%02d/00:20", target / 1000);
        EXPECT_TRUE(PumpUntil([&] {
            return p->GetState() == CTRL_STATE_PAUSED && p->GetPosition() == target &&
                   SliderPos() == target && d->Text(IDC_TIME_LABEL) == label;
        })) << "from "
            << start << " ms: at " << p->GetPosition() << ", thumb at " << SliderPos() << ", \""
            << d->Text(IDC_TIME_LABEL) << "\"";
    }
}

// Right pressed at the end of a paused clip stays there, on a clip whose
// pictures the player does not decode (H.264: it plays the sound alone,
// which runs on past the pictures to the clip's end) as on one whose
// pictures it shows: the clip neither goes back to its start nor steps on
// from there.
TEST_F(QuorvelDlgControlsTest, RightAtThePausedClipsEndStaysThere) {
    const char* files[] = {"numbered_h264.mp4", "numbered_mpeg4_bvop.mp4"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        Play(file);
        if (HasFatalFailure()) return;
        const int duration = int(p->Info().duration);
        PauseAt(duration - 150);
        if (HasFatalFailure()) return;
        for (int i = 0; i < 4; ++i) {
            d->Key(VK_RIGHT);
            int low = p->GetPosition();
            EXPECT_TRUE(PumpUntil([&] {
                low = std::min(low, p->GetPosition());
                return !p->IsSeekUnderWay() && p->GetState() == CTRL_STATE_PAUSED;
            })) << "Right "
                << i + 1 << ": state " << p->GetState();
            EXPECT_GE(low, duration - 150) << "Right " << i + 1 << " went back";
            EXPECT_GE(SliderPos(), duration - 150) << "Right " << i + 1 << ": the thumb went back";
        }
    }
}

// A speed button while the clip plays: the engine takes the speed at once
// (the sound queued before plays out beside the output opened at the new
// rate), and the clip plays on; the controller pumps no messages for it.
TEST_F(QuorvelDlgControlsTest, ASpeedClickWhilePlayingSetsItAndPlaysOn) {
    struct Case {
        const char* name;
        UINT button;
        uint32_t percent;
        const char* label;
    };
    const Case cases[] = {{"faster", IDC_FASTER, 150, "1.5x"}, {"slower", IDC_SLOWER, 100, "1x"}};
    Play("numbered_mpeg4_bvop.mp4");
    if (HasFatalFailure()) return;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartCounting();
        d->Command(c.button);
        EXPECT_EQ(d->Text(IDC_SPEED_LABEL), c.label);
        std::vector<std::pair<DWORD, uint32_t>> set;
        ASSERT_TRUE(PumpUntil([&] { return !(set = SpeedsSet()).empty(); })) << "no speed set";
        EXPECT_EQ(set.back().second, c.percent);
        EXPECT_TRUE(PumpUntil([&] { return p->GetState() == CTRL_STATE_PLAYING; }))
            << "state " << p->GetState();
        std::lock_guard<std::mutex> g(g_seen.lock);
        EXPECT_EQ(0, g_seen.pumps) << "the window thread pumped messages for the engine";
    }
}

// A clip started while a speed other than 1x is chosen plays at it: the
// speed is set once the clip plays, and the window thread does not wait
// for the clip to play.
TEST_F(QuorvelDlgControlsTest, AClipStartedPlaysAtTheChosenSpeed) {
    Play("numbered_h263.mp4", 0);
    if (HasFatalFailure()) return;
    d->Command(IDC_FASTER);
    ASSERT_TRUE(PumpUntil([&] { return !SpeedsSet().empty(); }));
    StartCounting();
    Play("numbered_mpeg4_bvop.mp4", 0);
    if (HasFatalFailure()) return;
    std::vector<std::pair<DWORD, uint32_t>> set;
    EXPECT_TRUE(PumpUntil([&] { return !(set = SpeedsSet()).empty(); })) << "no speed set";
    for (const auto& s : set) EXPECT_EQ(s.second, 150u);
    EXPECT_EQ(d->Text(IDC_SPEED_LABEL), "1.5x");
}

// A speed click while the playing clip buffers again after a seek (the
// controller reads it as not playing then) is set once it plays on: the
// label and the speed agree.
TEST_F(QuorvelDlgControlsTest, ASpeedClickWhileAPlayingClipBuffersIsSetWhenItPlaysOn) {
    Play("numbered_mpeg4_bvop.mp4");
    if (HasFatalFailure()) return;
    ReportBuffering(true);
    ASSERT_TRUE(PumpUntil([&] { return p->GetState() == CTRL_STATE_PAUSED; }))
        << "no buffering report: state " << p->GetState();
    StartCounting();
    d->Command(IDC_FASTER);
    EXPECT_EQ(d->Text(IDC_SPEED_LABEL), "1.5x");
    ReportBuffering(false);
    std::vector<std::pair<DWORD, uint32_t>> set;
    EXPECT_TRUE(PumpUntil([&] {
        set = SpeedsSet();
        return !set.empty() && set.back().second == 150u;
    })) << "state "
        << p->GetState() << ", " << set.size() << " speeds set";
    EXPECT_EQ(d->Text(IDC_SPEED_LABEL), "1.5x");
}

// The two ways to play or pause: Space and the play button.
struct PlayPauseWay {
    const char* name;
    bool space;
};
const PlayPauseWay kPlayPauseWays[] = {{"Space", true}, {"the play button", false}};

template <typename Dialog>
void PressPlayPause(Dialog& d, const PlayPauseWay& way) {
    if (way.space)
        d->Key(VK_SPACE);
    else
        d->Command(IDC_PLAY_PAUSE);
}

// Space or the play button while the playing clip buffers again after a
// seek (the controller reads it as not playing, the face shows it playing)
// pauses it, as it would a clip reading as playing: the engine ends paused.
TEST_F(QuorvelDlgControlsTest, APauseWhileAPlayingClipBuffersPausesIt) {
    Play("numbered_mpeg4_bvop.mp4");
    if (HasFatalFailure()) return;
    auto engineState = [] {
        std::lock_guard<std::mutex> g(g_seen.lock);
        uint32_t state = PLAYER_STATE_IDLE;
        if (g_seen.engine) PlayerEngine_Api()->getState(g_seen.engine, &state);
        return state;
    };
    for (const PlayPauseWay& c : kPlayPauseWays) {
        SCOPED_TRACE(c.name);
        ReportBuffering(true);
        ASSERT_TRUE(PumpUntil([&] { return p->GetState() == CTRL_STATE_PAUSED; }))
            << "no buffering report: state " << p->GetState();
        ASSERT_EQ(d->dlg->GetPlayFace(), UINT(IDB_PAUSE));
        PressPlayPause(d, c);
        ReportBuffering(false);
        EXPECT_TRUE(PumpUntil([&] { return engineState() == PLAYER_STATE_PAUSED; }))
            << "engine state " << engineState();
        EXPECT_EQ(d->dlg->GetPlayFace(), UINT(IDB_PLAY));
        EXPECT_EQ(p->GetState(), CTRL_STATE_PAUSED);
        // And the next press plays.
        d->Command(IDC_PLAY_PAUSE);
        EXPECT_TRUE(PumpUntil([&] { return p->GetState() == CTRL_STATE_PLAYING; }))
            << "state " << p->GetState();
    }
}

// Paused at 1x, "faster" twice: the label reads 2x and nothing is set while
// paused. Space then plays at 2x, as the play button does.
TEST_F(QuorvelDlgControlsTest, PlayAfterASpeedChosenWhilePausedPlaysAtIt) {
    Play("numbered_mpeg4_bvop.mp4");
    if (HasFatalFailure()) return;
    int speed = 100;
    for (const PlayPauseWay& c : kPlayPauseWays) {
        SCOPED_TRACE(c.name);
        Pause();
        StartCounting();
        d->Command(speed == 100 ? IDC_FASTER : IDC_SLOWER);
        d->Command(speed == 100 ? IDC_FASTER : IDC_SLOWER);
        speed = speed == 100 ? 200 : 100;
        EXPECT_EQ(d->Text(IDC_SPEED_LABEL), speed == 200 ? "2x" : "1x");
        maindlg::Pump(100);
        EXPECT_TRUE(SpeedsSet().empty()) << "a speed was set while paused";
        PressPlayPause(d, c);
        std::vector<std::pair<DWORD, uint32_t>> set;
        EXPECT_TRUE(PumpUntil([&] {
            set = SpeedsSet();
            return p->GetState() == CTRL_STATE_PLAYING && !set.empty() &&
                   set.back().second == uint32_t(speed);
        })) << "state "
            << p->GetState() << ", " << set.size() << " speeds set";
        EXPECT_EQ(d->dlg->GetPlayFace(), UINT(IDB_PAUSE));
    }
}

// The seek thumb taken while the clip plays holds it as it holds a paused
// one: dragged quickly to 8 s and held still there, the clip stands paused
// at 8 s' picture under the thumb; let go there, it plays on from there.
// Taken again, dragged to 16 s and let go, the thumb stays there and the
// clip plays on from there: not from a place the drag passed, nor from
// where it would have got to had it played on under the hand.
TEST_F(QuorvelDlgControlsTest, TheThumbTakenWhilePlayingHoldsTheClipAndPlaysFromWhereItIsLetGo) {
    Play("numbered_mpeg4_bvop.mp4");
    if (HasFatalFailure()) return;
    CThemeSlider* slider = d->dlg->GetSeekSlider();
    HWND thumb = ::GetWindow(slider->m_hWnd, GW_CHILD);
    ASSERT_NE(nullptr, thumb);
    RECT track, knob = {};
    ::GetClientRect(slider->m_hWnd, &track);
    auto readKnob = [&] {
        ::GetWindowRect(thumb, &knob);
        ::MapWindowPoints(nullptr, slider->m_hWnd, reinterpret_cast<POINT*>(&knob), 2);
    };
    readKnob();
    const int duration = int(p->Info().duration);
    const int half = (knob.right - knob.left) / 2, y = (knob.top + knob.bottom) / 2;
    auto xAt = [&](int ms) {
        return half + int(double(ms) / duration * double(track.right - 2 * half));
    };
    // A few pixels a turn of the pump: quicker than the engine carries the
    // seeks out.
    auto dragTo = [&](int fromX, int toX) {
        const int step = toX >= fromX ? 8 : -8;
        for (int x = fromX; step > 0 ? x < toX : x > toX; x += step) {
            uitest::MoveCursorClient(slider->m_hWnd, x, y);
            maindlg::Pump(5);
        }
        uitest::MoveCursorClient(slider->m_hWnd, toX, y);
        maindlg::Pump(5);
    };
    // The thumb moves on as the clip plays: a press that came too late for
    // it (on the track beside it) is tried again.
    auto take = [&] {
        for (int attempt = 0; attempt < 5 && !slider->IsDragging(); ++attempt) {
            if (attempt) {
                uitest::MouseUp();
                maindlg::Pump(GetDoubleClickTime() + 50);
            }
            readKnob();
            uitest::MoveCursorClient(slider->m_hWnd, (knob.left + knob.right) / 2, y);
            uitest::MouseDown();
            maindlg::Pump(10);
        }
        readKnob();
        return (knob.left + knob.right) / 2;
    };
    // The thumb's seek is not exact: it lands on the key picture nearest
    // the place, up to half a second (a key picture a second) before it.
    const int keySlack = 500;
    const int grabbedAt = take();
    ASSERT_TRUE(slider->IsDragging()) << "the thumb was not taken";
    dragTo(grabbedAt, xAt(8000));
    const int held = SliderPos();
    EXPECT_NEAR(held, 8000, 300);
    int thumbLow = held, thumbHigh = held;
    EXPECT_TRUE(PumpUntil([&] {
        thumbLow = std::min(thumbLow, SliderPos());
        thumbHigh = std::max(thumbHigh, SliderPos());
        return p->GetState() == CTRL_STATE_PAUSED && !p->IsSeekUnderWay() &&
               std::abs(p->GetPosition() - held) <= keySlack;
    })) << "held at "
        << held << " ms, the clip is at " << p->GetPosition() << ", state " << p->GetState();
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_EQ(held, thumbLow) << "the thumb left the hand that holds it";
    EXPECT_EQ(held, thumbHigh) << "the thumb left the hand that holds it";
    EXPECT_EQ(d->dlg->GetPlayFace(), UINT(IDB_PAUSE)) << "the face says the clip stopped";
    const int stood = p->GetPosition();
    uitest::MouseUp();
    maindlg::Pump(5);
    EXPECT_TRUE(PumpUntil([&] { return p->GetState() == CTRL_STATE_PLAYING; }))
        << "let go where it was held, the clip does not play on: state " << p->GetState();
    EXPECT_GE(p->GetPosition(), stood) << "the clip went back";
    EXPECT_LT(p->GetPosition(), held + 1500) << "the clip did not play on from the thumb";
    EXPECT_TRUE(PumpUntil([&] { return p->GetPosition() >= held + 1000; }))
        << "the clip stands at " << p->GetPosition();

    const int from = take();
    ASSERT_TRUE(slider->IsDragging()) << "the thumb was not taken again";
    dragTo(from, xAt(16000));
    uitest::MouseUp();
    maindlg::Pump(5);
    const int dropped = SliderPos();
    EXPECT_NEAR(dropped, 16000, 300) << "the thumb was not let go at 16 s";
    const int landing = dropped - keySlack;
    thumbLow = dropped;
    int low = p->GetPosition();
    EXPECT_TRUE(PumpUntil([&] {
        thumbLow = std::min(thumbLow, SliderPos());
        const bool there = p->GetState() == CTRL_STATE_PLAYING && p->GetPosition() >= landing;
        if (!there) low = std::min(low, p->GetPosition());
        return there;
    })) << "the clip does not go on from where the thumb was let go: at "
        << p->GetPosition();
    EXPECT_GE(thumbLow, landing) << "the thumb went back";
    EXPECT_GE(low, held) << "the clip went back to where the drag passed";
    EXPECT_LT(p->GetPosition(), dropped + 1500) << "the clip is past where it was let go";
    EXPECT_EQ(d->dlg->GetPlayFace(), UINT(IDB_PAUSE));
}
