// The player controller on the real engine: every clip of the sample card,
// and a clip whose records share their times, opens with its duration, its
// data-track records reach the notify window in the order of the clip, each
// one as the pictures pass it, and the overlay shows the recorder's date.
// The controller's frame-text callback is watched through a copy of the
// engine table whose callback registration wraps it; every other operation
// is the engine's own.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/player_ctrl.h"
#include "app/player_ctrl_win32.h"
#include "tests/harness/harness.h"

namespace {

struct ClipCase {
    const char* path;          // under the test data
    const char* maker;         // what makes it
    int seconds;               // the clip's length
    uint32_t gsensorPhaseMs;   // a G-sensor record this long after each GPS sentence
    int hour, minute, second;  // the recorder's clock at the first record
};

// A GPS sentence and a G-sensor record every second, the date of each
// G-sensor record one second after the one before: the card as tools/mkcard
// makes it, the two 500 ms apart, and a clip with both at one time, the
// sentence first.
const ClipCase kClips[] = {
    {"card/RIVAVEZU/REC_20240315_093000.mp4", "tools/mkcard", 4, 500, 9, 30, 0},
    {"card/RIVAVEZU/INFINITE/INFI_20240315_093004.mp4", "tools/mkcard", 4, 500, 9, 30, 4},
    {"card/RIVAVEZU/INFINITE/INFI_20240315_093008.mp4", "tools/mkcard", 3, 500, 9, 30, 8},
    {"card/RIVAVEZU/INFINITE/INFI_20240315_093011.mp4", "tools/mkcard", 4, 500, 9, 30, 11},
    {"card/RIVAVEZU/EVENT/EVT_20240315_093015.mp4", "tools/mkcard", 4, 500, 9, 30, 15},
    {"records/PAIRED_20240315_094000.mp4", "tests/app/data/make_record_clips.sh", 4, 0, 9, 40, 0},
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.path; }

std::string RecordDate(const ClipCase& c, int offsetSeconds) {
    const int total = c.hour * 3600 + c.minute * 60 + c.second + offsetSeconds;
    char text[40];
    std::snprintf(text, sizeof text, "2024/03/15 %02d:%02d:%02d", total / 3600, total / 60 % 60,
                  total % 60);
    return text;
}

// What the video output got back from the controller, frame by frame.
struct OverlayEntry {
    uint32_t frameMs;
    std::string text;
};
std::mutex g_overlayLock;
std::vector<OverlayEntry> g_overlay;
FrameTextCallback g_ctrlCallback = nullptr;

void WatchFrameText(uint32_t* timeMs, char* text, uint32_t* length) {
    const uint32_t frameMs = timeMs ? *timeMs : 0;
    if (g_ctrlCallback) g_ctrlCallback(timeMs, text, length);
    if (!text || !length) return;
    const uint32_t n = *length < DDRAW_TEXT_BUFFER_SIZE ? *length : DDRAW_TEXT_BUFFER_SIZE;
    std::lock_guard<std::mutex> hold(g_overlayLock);
    g_overlay.push_back({frameMs, std::string(text, strnlen(text, n))});
}

void RegisterWatched(FrameTextCallback callback) {
    g_ctrlCallback = callback;
    PlayerEngine_Api()->setTextCallback(&WatchFrameText);
}

const PlayerEngineApi* WatchedEngine() {
    static PlayerEngineApi api = [] {
        PlayerEngineApi a = *PlayerEngine_Api();
        a.setTextCallback = &RegisterWatched;
        return a;
    }();
    return &api;
}

// Ends the controller (and its engine) however the case ends.
struct InstanceGuard {
    ~InstanceGuard() {
        CPlayerCtrl::DestroyInstance();
        CPlayerCtrl::SetDefaultBindings(nullptr, nullptr);
    }
};

class PlayerCtrlEngineTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(PlayerCtrlEngineTest, OpensPlaysAndReportsTheRecords) {
    const ClipCase& c = GetParam();
    const std::string clip = uitest::WinePath(std::string(DC_TESTDATA) + "/" + c.path);
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(clip.c_str()))
        << "no clip " << clip << " (the tests make it: " << c.maker << ")";

    {
        std::lock_guard<std::mutex> hold(g_overlayLock);
        g_overlay.clear();
    }
    auto notify = uitest::MakeTopWindow(0, 0, 40, 40);
    auto video = uitest::MakeTopWindow(60, 60, 320, 240, RGB(0, 0, 0));
    CPlayerCtrl::SetDefaultBindings(WatchedEngine(), PlayerWindowPort_Win32());
    InstanceGuard guard;
    CPlayerCtrl* ctrl = CPlayerCtrl::GetInstance();
    ASSERT_NE(ctrl, nullptr);
    ASSERT_GE(ctrl->SetWindows(notify->hwnd(), video->hwnd()), 0);
    ASSERT_EQ(ctrl->Open(clip.c_str(), CTRL_OPEN_WAIT, CTRL_OPEN_NO_SPARE, CTRL_OPEN_AT_START,
                         CTRL_OPEN_POST_ONCE),
              1);

    // Opened, then played to 2 s (or to the end); the bound only ends a hung
    // run.
    auto positionAt = [&](uint32_t ms) {
        for (const auto& m : notify->log())
            if (m.msg == WM_PLAYER_POSITION && m.wParam >= ms) return true;
        return false;
    };
    const bool opened =
        uitest::PumpUntil([&] { return notify->Count(WM_PLAYER_OPENED) > 0; }, 60000);
    const bool played =
        opened &&
        uitest::PumpUntil(
            [&] { return positionAt(2000) || notify->Count(WM_PLAYER_ENDOFSTREAM) > 0; }, 60000);
    ctrl->Close();
    uitest::PumpPending();
    const std::vector<uitest::Message> log = notify->log();
    const TextSampleTable& samples = ctrl->Samples();
    const uint32_t duration = ctrl->Info().duration;
    std::vector<OverlayEntry> overlay;
    {
        std::lock_guard<std::mutex> hold(g_overlayLock);
        overlay = g_overlay;
    }
    ASSERT_TRUE(opened) << "no WM_PLAYER_OPENED";
    EXPECT_TRUE(played) << "the clip did not reach 2 s";
    EXPECT_EQ(ctrl->GetState(), CTRL_STATE_CLOSED);

    // The duration: posted with the opened message and kept by the controller.
    const auto openedMsgs = notify->Of(WM_PLAYER_OPENED);
    ASSERT_EQ(openedMsgs.size(), 1u);
    EXPECT_EQ(openedMsgs[0].wParam, WPARAM(duration));
    EXPECT_NEAR(double(duration), c.seconds * 1000.0, 300.0);

    // The data track: GPS sentence and G-sensor record by turns.
    ASSERT_EQ(samples.Count(), uint32_t(c.seconds * 2));
    for (uint32_t i = 0; i < samples.Count(); ++i) {
        SCOPED_TRACE("sample " + std::to_string(i));
        EXPECT_EQ(samples.TimeAt(i), i / 2 * 1000 + i % 2 * c.gsensorPhaseMs);
        EXPECT_EQ(IsGSensorRecord(samples.At(i)), i % 2 == 1);
        if (i % 2 == 0) {
            ASSERT_GE(samples.At(i).length, 7u);
            EXPECT_EQ(0, std::memcmp(samples.At(i).data, "$GPRMC,", 7));
        }
    }

    // The record posts: each names a sample of its own kind, in clip order
    // (records of one time may come in either order, each kind's in turn).
    int gps = 0, gsensor = 0;
    int64_t lastIndex = -1, lastOfKind[2] = {-1, -1};
    std::vector<bool> posted(samples.Count(), false);
    std::vector<std::string> postedDates;
    for (const auto& m : log) {
        if (m.msg != WM_PLAYER_GPS && m.msg != WM_PLAYER_GSENSOR) continue;
        const uint32_t k = uint32_t(m.wParam);
        ASSERT_LT(k, samples.Count());
        const int kind = m.msg == WM_PLAYER_GSENSOR ? 1 : 0;
        EXPECT_GE(int64_t(k), lastOfKind[kind]) << "records went backwards";
        if (lastIndex >= 0) {
            EXPECT_GE(samples.TimeAt(k), samples.TimeAt(lastIndex));
        }
        lastIndex = lastOfKind[kind] = k;
        posted[k] = true;
        if (m.msg == WM_PLAYER_GPS) {
            ++gps;
            EXPECT_EQ(k % 2, 0u) << "GPS post names a G-sensor record";
        } else {
            ++gsensor;
            EXPECT_EQ(k % 2, 1u) << "G-sensor post names a GPS sentence";
            postedDates.push_back(RecordDate(c, int(k / 2)));
        }
    }
    EXPECT_GT(gps, 0);
    EXPECT_GT(gsensor, 0);
    // Every record a second or more before the last picture reached the
    // window: each is posted while the pictures are within a second of it.
    uint32_t lastFrameMs = 0;
    for (const auto& e : overlay) lastFrameMs = std::max(lastFrameMs, e.frameMs);
    for (uint32_t i = 0; i < samples.Count(); ++i) {
        if (samples.TimeAt(i) + 1000 > lastFrameMs) continue;
        EXPECT_TRUE(posted[i]) << "record " << i << " at " << samples.TimeAt(i)
                               << " ms never posted (pictures up to " << lastFrameMs << " ms)";
    }

    // The overlay: the recorder's date of a G-sensor record, never going back.
    std::vector<std::string> shown;
    std::string last;
    for (const auto& e : overlay) {
        if (e.text.empty()) continue;
        EXPECT_GE(e.text, last) << "overlay went backwards at " << e.frameMs << " ms";
        last = e.text;
        if (shown.empty() || shown.back() != e.text) shown.push_back(e.text);
    }
    ASSERT_FALSE(shown.empty()) << "no date on the picture";
    for (const auto& text : shown) {
        bool known = false;
        for (int s = 0; s < c.seconds; ++s) known = known || text == RecordDate(c, s);
        EXPECT_TRUE(known) << "not a date of this clip: " << text;
    }
    for (const auto& date : postedDates)
        EXPECT_NE(std::find(shown.begin(), shown.end(), date), shown.end())
            << "G-sensor record posted without its date on the picture: " << date;
}

INSTANTIATE_TEST_SUITE_P(Clips, PlayerCtrlEngineTest, ::testing::ValuesIn(kClips));

}  // namespace
