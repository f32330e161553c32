// The real Windows outputs under Wine: the DirectDraw output puts a decoded
// picture and the frame text into the window; the wave output plays,
// reports played fragments, takes volume and reopens at a new speed; pause,
// resume, flush and close never hang.
#include <windows.h>
#include <mmsystem.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/output/audio_renderer.h"
#include "engine/output/clock.h"
#include "engine/output/video_renderer.h"
#include "engine/player.h"
#include "engine/win_outputs.h"
#include "engine/player_result.h"
#include "tests/harness/harness.h"

namespace {

const int kW = 160, kH = 120;

const char kText[] = "2024/03/15 09:30:00";
int g_textCalls = 0;
uint32_t g_textTime = 0;
void FrameText(uint32_t* timeMs, char* text, uint32_t* length) {
    ++g_textCalls;
    g_textTime = *timeMs;
    std::memcpy(text, kText, sizeof kText);
    *length = sizeof kText - 1;
}

// Overlong text: the whole buffer without a terminator and a length past it.
void RunawayText(uint32_t*, char* text, uint32_t* length) {
    std::memset(text, 'W', DDRAW_TEXT_BUFFER_SIZE);
    *length = 100000;
}

struct Yuv {
    std::vector<uint8_t> y, u, v;
    DecodedFrame frame = {};
    // Top half red, bottom half blue (BT.601 video range).
    Yuv() : y(kW * kH), u(kW * kH / 4), v(kW * kH / 4) {
        for (int r = 0; r < kH; ++r) std::memset(&y[r * kW], r < kH / 2 ? 81 : 41, kW);
        for (int r = 0; r < kH / 2; ++r) {
            std::memset(&u[r * kW / 2], r < kH / 4 ? 90 : 240, kW / 2);
            std::memset(&v[r * kW / 2], r < kH / 4 ? 240 : 110, kW / 2);
        }
        frame = {y.data(), u.data(), v.data(), kW, 1234};
    }
};

// Where the output draws: a top-level window of its own, or, as in the
// player, a static control inside a dialog-like parent that paints itself
// with GDI and clips its children.
enum class Target { TopLevel, ChildControl };

const int kHostX = 300, kHostY = 200;
const int kChildX = 8, kChildY = 26;  // the player's video control sits there
const COLORREF kParentBack = RGB(0, 160, 0);

class DdrawOutputTest : public ::testing::TestWithParam<Target> {
protected:
    void SetUp() override {
        if (GetParam() == Target::TopLevel) {
            window = uitest::MakeTopWindow(kHostX, kHostY, 2 * kW, 2 * kH);
            hwnd = window->hwnd();
        } else {
            window = uitest::MakeTopWindow(kHostX, kHostY, 2 * kW + 40, 2 * kH + 60, kParentBack);
            hwnd = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_LEFT, kChildX,
                                   kChildY, 2 * kW, 2 * kH, window->hwnd(), nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
            // The player's dialog paints its video control with a hollow
            // brush; a plain static paints itself white.
            window->answer = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
                if (msg != WM_CTLCOLORSTATIC) return false;
                *r = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
                return true;
            };
        }
        ASSERT_NE(nullptr, hwnd);
        uitest::PumpFor(50);
        DdrawOutput_Register();
        OpenRenderer();
    }
    // A renderer on the DirectDraw output into the window, as a clip's open
    // makes it.
    void OpenRenderer() {
        VideoRendererFormat f = {0, 0, kW, kH, nullptr, 0};
        ASSERT_EQ(0, VideoRenderer_Create(&vr, &f, 0));
        VideoOutConfig c = {};
        c.flags = VIDEO_CONFIG_DEVICE | VIDEO_CONFIG_WINDOW;
        c.fields[VIDEO_FIELD_DEVICE] = VIDEO_DEVICE_DDRAW;
        c.fields[VIDEO_FIELD_WINDOW] = reinterpret_cast<uintptr_t>(hwnd);
        ASSERT_EQ(1, VideoRenderer_SetConfig(vr, &c));
    }
    void TearDown() override {
        VideoRenderer_Destroy(vr);
        VideoRenderer_RegisterDevice(VIDEO_DEVICE_DDRAW, nullptr);
        if (GetParam() == Target::ChildControl && hwnd) DestroyWindow(hwnd);
    }
    // Screen position of the output window's corner with the top-level
    // window at (hostX, hostY).
    POINT Corner(int hostX = kHostX, int hostY = kHostY) const {
        if (GetParam() == Target::TopLevel) return {hostX, hostY};
        return {hostX + kChildX, hostY + kChildY};
    }
    // Draws until the screen shows the picture's blue half at the window's
    // corner (presentation may lag). The output draws the same picture once;
    // under Wine on a loaded machine the first draw into a top-level window
    // made a moment before was seen lost without a paint, so each further
    // try asks for the picture anew.
    bool DrawAndWait(const DecodedFrame& f, POINT corner) {
        for (int i = 0; i < 40; ++i) {
            if (i > 0) VideoRenderer_Refresh(vr, 0);
            EXPECT_EQ(0, VideoRenderer_DrawFrame(vr, &f));
            uitest::PumpFor(50);
            COLORREF c = uitest::ScreenPixel(corner.x + kW - 10, corner.y + 3 * kH / 4);
            if (GetBValue(c) > 180 && GetRValue(c) < 80 && GetGValue(c) < 80) return true;
        }
        return false;
    }
    bool DrawAndWait(const DecodedFrame& f) { return DrawAndWait(f, Corner()); }
    int RedTextPixels() {
        // The text lies in the top-left corner over the red half: count
        // pixels whose colour differs from the picture's red.
        const POINT o = Corner();
        int n = 0;
        HDC s = GetDC(nullptr);
        for (int y = o.y; y < o.y + 16; ++y)
            for (int x = o.x; x < o.x + kW; ++x) {
                COLORREF c = GetPixel(s, x, y);
                if (GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60) ++n;
            }
        ReleaseDC(nullptr, s);
        return n;
    }
    std::unique_ptr<uitest::RecordingWindow> window;
    HWND hwnd = nullptr;
    VideoRenderer* vr = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Windows, DdrawOutputTest,
                         ::testing::Values(Target::TopLevel, Target::ChildControl),
                         [](const ::testing::TestParamInfo<Target>& i) {
                             return i.param == Target::TopLevel ? "TopLevel" : "ChildControl";
                         });

TEST_P(DdrawOutputTest, PictureAppearsAtTheWindowCorner) {
    Yuv yuv;
    ASSERT_TRUE(DrawAndWait(yuv.frame));
    struct Point {
        const char* name;
        int x, y;
        bool red;
    } points[] = {{"top middle", kW / 2, kH / 3, true},
                  {"top right", kW - 8, kH / 4, true},
                  {"bottom left", 8, 3 * kH / 4, false},
                  {"bottom middle", kW / 2, kH - 8, false}};
    const POINT o = Corner();
    for (const Point& p : points) {
        COLORREF c = uitest::ScreenPixel(o.x + p.x, o.y + p.y);
        SCOPED_TRACE(p.name);
        // Reference (255,0,0) / (0,0,255) from the BT.601 conversion; the
        // display's conversion and 5-6-5 rounding allow a wide margin.
        if (p.red) {
            EXPECT_GT(GetRValue(c), 180);
            EXPECT_LT(GetBValue(c), 80);
        } else {
            EXPECT_GT(GetBValue(c), 180);
            EXPECT_LT(GetRValue(c), 80);
        }
        EXPECT_LT(GetGValue(c), 80);
    }
}

// The output places each picture by the window's corner as it stands at
// the draw: after a move the next pictures appear at the new corner.
TEST_P(DdrawOutputTest, PictureFollowsTheWindowWhenItMoves) {
    Yuv yuv;
    ASSERT_TRUE(DrawAndWait(yuv.frame));
    const int left = 520, top = 330;
    RECT r = {};
    GetWindowRect(window->hwnd(), &r);
    SetWindowPos(window->hwnd(), HWND_TOPMOST, left, top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE);
    uitest::PumpFor(50);
    const POINT o = Corner(left, top);
    ASSERT_TRUE(DrawAndWait(yuv.frame, o)) << "no picture at the moved window";
    COLORREF topHalf = uitest::ScreenPixel(o.x + kW / 2, o.y + kH / 3);
    EXPECT_GT(GetRValue(topHalf), 180);
    EXPECT_LT(GetBValue(topHalf), 80);
}

TEST_P(DdrawOutputTest, FrameTextIsDrawnWithTheFrameTime) {
    Yuv yuv;
    // Blue picture top and bottom, so the red text stands out.
    std::memset(yuv.y.data(), 41, yuv.y.size());
    std::memset(yuv.u.data(), 240, yuv.u.size());
    std::memset(yuv.v.data(), 110, yuv.v.size());
    g_textCalls = 0;
    DdrawRendererSetTextCallback(FrameText);
    ASSERT_TRUE(DrawAndWait(yuv.frame));
    EXPECT_GT(g_textCalls, 0);
    EXPECT_EQ(1234u, g_textTime);
    EXPECT_GT(RedTextPixels(), 20);
}

TEST_P(DdrawOutputTest, RunawayTextStaysInsideTheBuffer) {
    Yuv yuv;
    DdrawRendererSetTextCallback(RunawayText);
    EXPECT_EQ(0, VideoRenderer_DrawFrame(vr, &yuv.frame));
    Yuv none;
    none.frame.u = nullptr;
    EXPECT_EQ(PLAYER_E_FAIL, VideoRenderer_DrawFrame(vr, &none.frame));
}

// One output at a time: a second renderer's open is refused and leaves the
// open one drawing; once it closes, the output opens again.
TEST_P(DdrawOutputTest, ASecondOutputIsRefusedWhileOneIsOpen) {
    Yuv yuv;
    ASSERT_TRUE(DrawAndWait(yuv.frame));
    VideoRendererFormat f = {0, 0, kW, kH, nullptr, 0};
    VideoRenderer* second = nullptr;
    ASSERT_EQ(0, VideoRenderer_Create(&second, &f, 0));
    VideoOutConfig c = {};
    c.flags = VIDEO_CONFIG_DEVICE | VIDEO_CONFIG_WINDOW;
    c.fields[VIDEO_FIELD_DEVICE] = VIDEO_DEVICE_DDRAW;
    c.fields[VIDEO_FIELD_WINDOW] = reinterpret_cast<uintptr_t>(hwnd);
    EXPECT_EQ(0, VideoRenderer_SetConfig(second, &c));
    VideoRenderer_Destroy(second);
    ASSERT_TRUE(DrawAndWait(yuv.frame)) << "the open output stopped drawing";
    VideoRenderer_Destroy(vr);
    vr = nullptr;
    OpenRenderer();
    EXPECT_TRUE(DrawAndWait(yuv.frame)) << "the output did not open again after its close";
}

// Each clip opens the output anew, and its pictures keep their own size: an
// output opened over what a larger picture left shows black beside and below
// its picture, not the remains.
TEST_P(DdrawOutputTest, OpeningClearsTheWindowBesideThePicture) {
    HDC dc = GetDC(hwnd);
    RECT all = {0, 0, 2 * kW, 2 * kH};
    HBRUSH remains = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &all, remains);
    DeleteObject(remains);
    ReleaseDC(hwnd, dc);
    uitest::PumpFor(50);
    const POINT o = Corner();
    ASSERT_TRUE(
        uitest::ColorNear(RGB(255, 0, 255), uitest::ScreenPixel(o.x + kW + 20, o.y + 20), 8));
    // The next clip: the output closed and opened again.
    VideoRenderer_Destroy(vr);
    vr = nullptr;
    OpenRenderer();
    if (HasFatalFailure()) return;
    Yuv yuv;
    ASSERT_TRUE(DrawAndWait(yuv.frame));
    const POINT beside[] = {{kW + 20, 20}, {kW / 2, kH + 20}, {2 * kW - 5, 2 * kH - 5}};
    for (const POINT& p : beside)
        EXPECT_TRUE(uitest::ColorNear(RGB(0, 0, 0), uitest::ScreenPixel(o.x + p.x, o.y + p.y), 8))
            << "at (" << p.x << "," << p.y << ")";
    COLORREF inside = uitest::ScreenPixel(o.x + kW / 2, o.y + kH / 3);
    EXPECT_GT(GetRValue(inside), 180) << "picture gone";
}

// In the player the picture shares the screen with the dialog around it:
// the picture lands inside the control only, and the parent's own painting
// shows beside it, also after the parent paints again. Only a child control
// has a parent.
class DdrawChildOutputTest : public DdrawOutputTest {};

INSTANTIATE_TEST_SUITE_P(Windows, DdrawChildOutputTest, ::testing::Values(Target::ChildControl),
                         [](const ::testing::TestParamInfo<Target>&) {
                             return std::string("ChildControl");
                         });

TEST_P(DdrawChildOutputTest, ParentPaintingStaysBesideThePicture) {
    Yuv yuv;
    ASSERT_TRUE(DrawAndWait(yuv.frame));
    HWND parent = window->hwnd();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "after the draws" : "after the parent repainted");
        if (round == 1) {
            RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            uitest::PumpFor(100);
            // The picture comes back with the next frame.
            ASSERT_TRUE(DrawAndWait(yuv.frame));
        }
        const POINT besides[] = {{kHostX + 3, kHostY + 3},
                                 {kHostX + kChildX + 2 * kW + 10, kHostY + kChildY + 20},
                                 {kHostX + 20, kHostY + kChildY + 2 * kH + 10}};
        for (const POINT& p : besides)
            EXPECT_TRUE(uitest::ColorNear(kParentBack, uitest::ScreenPixel(p.x, p.y), 8))
                << "parent pixel (" << p.x - kHostX << "," << p.y - kHostY << ")";
        const POINT o = Corner();
        COLORREF inside = uitest::ScreenPixel(o.x + kW / 2, o.y + kH / 3);
        EXPECT_GT(GetRValue(inside), 180) << "picture gone";
        // The picture ends at its own size; the rest of the control shows
        // what was there (the parent's back through the hollow brush, or the
        // control's own), never picture colours.
        COLORREF right = uitest::ScreenPixel(o.x + kW + 20, o.y + kH / 3);
        EXPECT_FALSE(GetRValue(right) > 180 && GetGValue(right) < 80) << "picture past its width";
    }
    // A control narrower than the picture shows the whole picture shrunk
    // to its width with its shape kept (80 x 60: the red half above the
    // blue one), black below it, nothing past the control's edge.
    SetWindowPos(hwnd, nullptr, 0, 0, kW / 2, 2 * kH, SWP_NOMOVE | SWP_NOZORDER);
    RedrawWindow(parent, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    uitest::PumpFor(100);
    const POINT o = Corner();
    auto blueAt = [&](int x, int y) {
        const COLORREF c = uitest::ScreenPixel(o.x + x, o.y + y);
        return GetBValue(c) > 180 && GetRValue(c) < 80;
    };
    EXPECT_TRUE(uitest::PumpUntil(
        [&] {
            EXPECT_EQ(0, VideoRenderer_DrawFrame(vr, &yuv.frame));
            return blueAt(kW / 4, kH / 3);
        },
        5000))
        << "the picture's lower half is not shown inside the control";
    EXPECT_GT(GetRValue(uitest::ScreenPixel(o.x + kW / 4, o.y + kH / 8)), 180) << "picture gone";
    EXPECT_TRUE(
        uitest::ColorNear(RGB(0, 0, 0), uitest::ScreenPixel(o.x + kW / 4, o.y + kH / 2 + 10), 8))
        << "not black below the shrunk picture";
    EXPECT_TRUE(
        uitest::ColorNear(kParentBack, uitest::ScreenPixel(o.x + kW / 2 + 6, o.y + kH / 3), 8))
        << "picture drawn past the control's edge";
}

// The same picture asked for again (a paused clip asks every 10 ms) is not
// drawn again: what lies over it stays. A new picture, a paint of the
// window, a move of the window it lies in, another text callback or a
// refresh draws it again.
TEST_P(DdrawOutputTest, TheSamePictureIsDrawnAgainOnlyWhenSomethingChanged) {
    Yuv yuv;
    DecodedFrame frame = yuv.frame;
    ASSERT_TRUE(DrawAndWait(frame));
    auto probe = [&] {  // in the red half, where the window stands now
        RECT r = {};
        GetWindowRect(hwnd, &r);
        return uitest::ScreenPixel(r.left + kW / 2, r.top + kH / 3);
    };
    DecodedFrame next = frame;
    next.time += 40;
    struct Step {
        const char* name;
        std::function<void()> change;
        bool drawn;
    };
    const Step steps[] = {
        {"the same picture", [] {}, false},
        {"a new picture", [&] { frame = next; }, true},
        {"the same again", [] {}, false},
        {"a paint of the window",
         [&] {
             InvalidateRect(hwnd, nullptr, FALSE);
             UpdateWindow(hwnd);
         },
         true},
        {"a move of the window it lies in",
         [&] {
             SetWindowPos(window->hwnd(), nullptr, kHostX + 16, kHostY + 8, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         },
         true},
        {"another text callback", [] { DdrawRendererSetTextCallback(FrameText); }, true},
        {"a refresh", [&] { VideoRenderer_Refresh(vr, 0); }, true},
    };
    // Over the picture, once the window's own paints are done (on a
    // loaded machine one can come late and paint the colour over again).
    auto paintOver = [&] {
        UpdateWindow(hwnd);
        uitest::PumpFor(20);
        HDC dc = GetDC(hwnd);
        RECT over = {0, 0, kW, kH};
        HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &over, magenta);
        DeleteObject(magenta);
        ReleaseDC(hwnd, dc);
        return uitest::ColorNear(RGB(255, 0, 255), probe(), 8);
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        ASSERT_TRUE(uitest::PumpUntil(paintOver, 5000));
        st.change();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(0, VideoRenderer_DrawFrame(vr, &frame));
            uitest::PumpFor(20);
        }
        const COLORREF c = probe();
        EXPECT_EQ(st.drawn, GetRValue(c) > 180 && GetGValue(c) < 80 && GetBValue(c) < 80)
            << std::hex << c;
    }
}

// ---- wave output

// The test environment always has one: scripts/win-env.sh start runs a sound
// server whose null sink plays in real time.
const char kNoWave[] = "no wave output device (is the sound server of scripts/win-env.sh running?)";

struct AudioFixture {
    MediaClock* clock = nullptr;
    AudioRenderer* r = nullptr;
    bool ok = false;
    AudioFixture() {
        WaveOut_Register();
        clock = Clock_Create(0, 100);
        AudioRendererFormat f = {44100, 2, 1024, 4096};
        if (AudioRenderer_Create(&r, &f, clock, 0) < 0 || !r) return;
        ok = AudioRenderer_SetDevice(r, AUDIO_DEVICE_WAVEOUT) >= 0 && r->device;
    }
    ~AudioFixture() {
        AudioRenderer_Destroy(r);
        Clock_Destroy(clock);
        AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, nullptr);
    }
    const WAVEFORMATEX& Format() const { return *static_cast<const WAVEFORMATEX*>(r->device); }
    void Write(uint32_t blocks, uint32_t t0) {
        std::vector<int16_t> pcm(2 * 1024);
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i * 300) & 0x3FFF);
        for (uint32_t b = 0; b < blocks; ++b) {
            PcmBlock blk = {pcm.data(), nullptr, nullptr, 1024, 1024, t0 + b * 23};
            AudioRenderer_Write(r, &blk);
        }
    }
};

template <class F>
bool Within(int ms, F f) {
    auto fut = std::async(std::launch::async, f);
    return fut.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
}

TEST(WaveOutput, PlaysAndReportsPlayedFragments) {
    AudioFixture a;
    ASSERT_TRUE(a.ok) << kNoWave;
    EXPECT_EQ(44100u, a.Format().nSamplesPerSec);
    EXPECT_EQ(4u, a.Format().nBlockAlign);
    Clock_Resume(a.clock, 1);
    ASSERT_TRUE(Within(5000, [&] { a.Write(40, 0); }));  // ~0.9 s, more than the ring holds
    // With the drain flag the tail goes out too; everything written comes
    // back as played.
    a.r->drain = 1;
    a.Write(1, 40 * 23);
    bool drained = false;
    for (int i = 0; i < 300 && !drained; ++i) {
        drained = AudioRenderer_RingCount(a.r) == 0;
        Sleep(10);
    }
    EXPECT_TRUE(drained);
    // Nothing left in flight: the whole ring (whole 50 ms fragments) is free.
    const uint32_t freeBytes = a.r->ops.GetFreeBytes(a.r);
    EXPECT_EQ(0u, freeBytes % (4 * 2205));
    EXPECT_GE(freeBytes, a.r->deviceBufferBytes - 4 * 2205);
}

TEST(WaveOutput, VolumeReachesTheDevice) {
    AudioFixture a;
    ASSERT_TRUE(a.ok) << kNoWave;
    AudioOutConfig c = {};
    c.flags = AUDIO_CONFIG_VOLUME;
    c.fields[AUDIO_FIELD_VOLUME] = 0x8000;
    EXPECT_EQ(1, AudioRenderer_SetConfig(a.r, &c));
    uint32_t info[4] = {};
    AudioRenderer_GetInfo(a.r, info);
    EXPECT_NEAR(0x8000, static_cast<int>(info[2]), 0x200);
    // The mute goes to the mixer; reading it back needs a mixer with a mute
    // control, which not every Wine audio driver offers.
    c.flags = AUDIO_CONFIG_MUTE;
    c.fields[AUDIO_FIELD_MUTE] = 1;
    AudioRenderer_SetConfig(a.r, &c);
    EXPECT_EQ(1u, a.r->mute.load());
}

// A speed change neither waits for nor drops the sound queued before it:
// with the output paused and sound queued, the change returns with that
// sound still queued, to play at the old rate; resumed, it plays out and a
// handle at the scaled rate takes over at a later write.
TEST(WaveOutput, SpeedChangeKeepsTheQueuedSoundThenReopensAtTheScaledRate) {
    AudioFixture a;
    ASSERT_TRUE(a.ok) << kNoWave;
    ASSERT_TRUE(Within(2000, [&] { AudioRenderer_Pause(a.r); }));
    ASSERT_TRUE(Within(5000, [&] { a.Write(8, 0); }));
    const uint32_t queued = AudioRenderer_RingCount(a.r);
    ASSERT_EQ(8u, queued);
    int changed = 0;
    ASSERT_TRUE(Within(5000, [&] { changed = AudioRenderer_SetSpeed(a.r, 200); }));
    ASSERT_EQ(1, changed);
    EXPECT_EQ(queued, AudioRenderer_RingCount(a.r)) << "the queued sound was dropped";
    EXPECT_EQ(44100u, a.Format().nSamplesPerSec) << "the queued sound is to play at the old rate";
    ASSERT_TRUE(Within(2000, [&] { AudioRenderer_Resume(a.r); }));
    // Writes until the handle at the new rate has taken over.
    auto writeUntil = [&](uint32_t rate) {
        for (uint32_t b = 0; b < 200 && a.Format().nSamplesPerSec != rate; ++b) a.Write(1, 200 + b);
    };
    // The single-precision 0.01 (0.0099999998) truncates the doubled rate.
    ASSERT_TRUE(Within(10000, [&] { writeUntil(88199); }));
    EXPECT_EQ(88199u, a.Format().nSamplesPerSec);
    EXPECT_EQ(88199u * 4, a.Format().nAvgBytesPerSec);
    // The new handle plays: writes go on and come back.
    ASSERT_TRUE(Within(5000, [&] { a.Write(20, 200); }));
    // Back at normal speed the same product truncates too: 44100 x 100 x
    // 0.0099999998 is 44099.999.
    ASSERT_EQ(1, AudioRenderer_SetSpeed(a.r, 100));
    ASSERT_TRUE(Within(10000, [&] { writeUntil(44099); }));
    EXPECT_EQ(44099u, a.Format().nSamplesPerSec);
}

TEST(WaveOutput, PauseResumeFlushCloseNeverHang) {
    AudioFixture a;
    ASSERT_TRUE(a.ok) << kNoWave;
    ASSERT_TRUE(Within(5000, [&] { a.Write(10, 0); }));
    EXPECT_TRUE(Within(2000, [&] { AudioRenderer_Pause(a.r); }));
    // A writer blocked on a full ring while paused is released by the flush.
    auto writer = std::async(std::launch::async, [&] { a.Write(60, 500); });
    Sleep(200);
    EXPECT_TRUE(Within(2000, [&] { AudioRenderer_Flush(a.r); }));
    EXPECT_TRUE(Within(2000, [&] { AudioRenderer_Resume(a.r); }));
    EXPECT_EQ(std::future_status::ready, writer.wait_for(std::chrono::seconds(5)));
    EXPECT_TRUE(Within(4000, [&] { AudioRenderer_SetDevice(a.r, AUDIO_DEVICE_NONE); }));
}

}  // namespace
