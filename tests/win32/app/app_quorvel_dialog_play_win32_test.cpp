// The main dialog playing the sample card's clips on the real engine: a
// double click plays a row, Next steps and wraps, the end of a clip
// advances one row, an unplayable clip leaves the list by its own row and
// the next one plays, a single opened clip at its end, the detail and map
// windows staying over the dialog as clips open, and the seek bar's thumb on
// the screen throughout play on a loaded machine.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ThemeClass/controls/ThemeButton.h"
#include "ThemeClass/controls/ThemeSlider.h"
#include "app/DlgDetail.h"
#include "app/DlgGoogle.h"
#include "app/instruments.h"
#include "app/player_ctrl_win32.h"
#include "tests/harness/iat_patch.h"
#include "tests/win32/app/app_quorvel_dialog_test.h"

using maindlg::Dialog;
using maindlg::Pump;
using maindlg::PumpUntil;

namespace {

const std::string kCard = std::string(DC_TESTDATA) + "/card/RIVAVEZU";

// Clips of the card, each under a new name with the last-write time that
// orders the rows; "" makes a damaged clip of 4096 bytes.
struct ClipFile {
    const char* name;
    const char* from;
    int minute;  // of 2024-03-15 00:mm UTC: the row order
};

std::string MakeFolder(const char* name, const std::vector<ClipFile>& clips) {
    const std::string dir = maindlg::TempFolder(name);
    for (const ClipFile& c : clips) {
        const std::string from = *c.from ? uitest::WinePath(kCard + "/" + c.from) : std::string();
        EXPECT_TRUE(maindlg::WriteClip(dir + "\\" + c.name, 4096,
                                       maindlg::Utc(2024, 3, 15, 0, c.minute, 0), from))
            << c.name;
    }
    return dir;
}

// Cuts the media data of a clip laid out as ftyp, mdat, moov to its first
// tenth and keeps the index after it, as a recording ended early leaves it:
// the clip opens, and most of its samples lie past the end of the file.
bool CutMediaData(const std::string& path) {
    std::vector<unsigned char> b;
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        unsigned char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
        std::fclose(f);
    }
    auto be32 = [&](size_t at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
               uint32_t(b[at + 3]);
    };
    size_t mdat = 0, mdatSize = 0, moov = 0, moovSize = 0;
    for (size_t at = 0; at + 8 <= b.size();) {
        const uint32_t n = be32(at);
        if (std::memcmp(&b[at + 4], "mdat", 4) == 0) mdat = at, mdatSize = n;
        if (std::memcmp(&b[at + 4], "moov", 4) == 0) moov = at, moovSize = n;
        if (n < 8) break;
        at += n;
    }
    if (!mdatSize || !moovSize || moov < mdat || moov + moovSize > b.size()) return false;
    const size_t keep = (mdatSize - 8) / 10;
    std::vector<unsigned char> out(b.begin(), b.begin() + long(mdat + 8 + keep));
    out.insert(out.end(), b.begin() + long(moov), b.begin() + long(moov + moovSize));
    const uint32_t n = uint32_t(keep + 8);
    const unsigned char size[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    std::memcpy(&out[mdat], size, 4);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    FILETIME written;
    GetFileTime(h, nullptr, nullptr, &written);
    DWORD put = 0;
    WriteFile(h, out.data(), DWORD(out.size()), &put, nullptr);
    SetEndOfFile(h);
    SetFileTime(h, nullptr, nullptr, &written);
    CloseHandle(h);
    return put == out.size();
}

// Renames the recorder's data track of a clip (handler "sdsm" named
// "XBLB"), so that the clip plays as one that carries no data.
bool DropDataTrack(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::vector<char> b(GetFileSize(h, nullptr));
    DWORD got = 0;
    ReadFile(h, b.data(), DWORD(b.size()), &got, nullptr);
    const std::string tag = "sdsm";
    bool renamed = false;
    for (size_t at = 0; at + 28 <= b.size(); ++at) {
        if (std::memcmp(&b[at], tag.data(), 4) != 0 || std::memcmp(&b[at + 16], "XBLB", 4) != 0)
            continue;
        b[at + 19] = 'Z';
        SetFilePointer(h, LONG(at + 19), nullptr, FILE_BEGIN);
        DWORD put = 0;
        renamed = WriteFile(h, &b[at + 19], 1, &put, nullptr) && put == 1;
        break;
    }
    CloseHandle(h);
    return renamed;
}

std::string FileOf(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PlayingFile(const Dialog& d) {
    CThemeListCtrl* l = d.dlg->GetPlayList();
    const int row = d.dlg->GetCurItem();
    if (row < 0 || row >= l->GetItemCount()) return "<none>";
    return FileOf(d.dlg->GetEntry(int(l->GetItemData(row))).strPath);
}

bool WaitPlaying(Dialog& d) {
    return PumpUntil([&] {
        return d.dlg->GetPlayer()->GetState() == CTRL_STATE_PLAYING &&
               d.dlg->GetPlayer()->GetPosition() > 0;
    });
}

// A row double-clicked, and its clip, `file`, playing.
::testing::AssertionResult PlaysRow(Dialog& d, int row, const std::string& file) {
    d.DoubleClickRow(row);
    if (!WaitPlaying(d)) return ::testing::AssertionFailure() << "row " << row << " does not play";
    if (PlayingFile(d) != file)
        return ::testing::AssertionFailure() << "row " << row << " plays " << PlayingFile(d);
    return ::testing::AssertionSuccess();
}

// The program's own port with one hold: once armed, the status report that
// reads busy waits in its post until released, so the controller reads busy
// while the engine stands between a seek and making the clip ready again.
class HoldingPort : public PlayerWindowPort {
public:
    std::atomic<bool> armed{false}, released{false};
    std::atomic<int> held{0};  // 1 while holding, 2 after
    void Post(CtrlWindow wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        if (msg == WM_PLAYER_POSITION && lParam == CTRL_STATE_BUSY && armed.exchange(false)) {
            held = 1;
            const DWORD start = GetTickCount();
            while (!released && GetTickCount() - start < maindlg::kBound) ::Sleep(5);
            held = 2;
        }
        Base()->Post(wnd, msg, wParam, lParam);
    }
    void Send(CtrlWindow wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        Base()->Send(wnd, msg, wParam, lParam);
    }
    bool IsEnabledWindow(CtrlWindow wnd) override { return Base()->IsEnabledWindow(wnd); }
    bool ToWide(const char* text, char16_t* out, int capacity) override {
        return Base()->ToWide(text, out, capacity);
    }
    void PumpSentMessages(uint32_t ms) override { Base()->PumpSentMessages(ms); }
    void Trace(const char* line) override { Base()->Trace(line); }

private:
    static PlayerWindowPort* Base() { return PlayerWindowPort_Win32(); }
};

// The controllers made while it lives report through a holding port.
struct HeldReports {
    HoldingPort port;
    HeldReports() { CPlayerCtrl::SetDefaultBindings(PlayerEngine_Api(), &port); }
    ~HeldReports() { PlayerCtrl_UseWin32Bindings(); }
};

// A connection check that never returns, as the system's has been seen to
// block inside Wine's network-interface service.
BOOL WINAPI NeverAnswers(LPDWORD, DWORD) {
    ::Sleep(INFINITE);
    return FALSE;
}

// Sends to a window from a thread of its own until stopped, and keeps the
// longest wait for an answer and the sends that got none within the bound.
// A window held by a call that never returns answers nothing again; on a
// loaded machine a free window thread may wait its turn for a second or two.
struct SendProbe {
    static constexpr UINT kAnswerBoundMs = 10000;
    HWND hwnd;
    std::atomic<bool> stop{false};
    std::atomic<DWORD> longestMs{0};
    std::atomic<int> sent{0}, unanswered{0};
    std::atomic<bool> done{false};
    std::thread thread;
    explicit SendProbe(HWND h) : hwnd(h) {
        thread = std::thread([this] {
            for (; !stop; ::Sleep(20)) {
                const DWORD start = GetTickCount();
                DWORD_PTR result = 0;
                if (!SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerBoundMs, &result))
                    ++unanswered;
                const DWORD took = GetTickCount() - start;
                if (took > longestMs) longestMs = took;
                ++sent;
            }
            done = true;
        });
    }
    // Called on the window's thread, which answers the send in flight while
    // it waits: a plain join would hold that send unanswered to its bound.
    void Stop() {
        stop = true;
        MSG msg;
        while (thread.joinable() && !done) {
            ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            ::Sleep(1);
        }
        if (thread.joinable()) thread.join();
    }
    ~SendProbe() { Stop(); }
};

// Threads that keep every core busy until stopped, each for at most
// kBound, so that the window thread has to wait its turn.
struct BusyCores {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    BusyCores() {
        const unsigned n = std::thread::hardware_concurrency();
        for (unsigned i = 0; i < (n ? n : 2); ++i)
            threads.emplace_back([this] {
                const DWORD start = GetTickCount();
                volatile unsigned spin = 0;
                while (!stop && GetTickCount() - start < maindlg::kBound) ++spin;
            });
    }
    void Stop() {
        stop = true;
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
    }
    ~BusyCores() { Stop(); }
};

// The pixels of the thumb's colour on the slider as the screen shows it
// (the thumb stands a pixel over the track's edges).
int ThumbPixels(HWND slider, COLORREF face, uitest::Picture* shot = nullptr) {
    RECT r;
    GetWindowRect(slider, &r);
    InflateRect(&r, 0, 2);
    uitest::Picture pic = uitest::CaptureScreen(r);
    const RECT all = {0, 0, pic.width, pic.height};
    const int n = pic.CountColor(face, all, 16);
    if (shot) *shot = std::move(pic);
    return n;
}

// Looks at a slider on the screen from a thread of its own, as a person
// watching it would, and counts the looks in which its thumb cannot be
// seen (under half its pixels in its colour) or shows twice (over one and a
// half times them).
struct ThumbWatch {
    static constexpr DWORD kEveryMs = 25;
    HWND slider;
    COLORREF face;
    int pixels;  // of one thumb, standing still
    std::atomic<bool> stop{false};
    std::atomic<int> looks{0}, missing{0}, doubled{0};
    std::vector<int> places;     // the thumb's left edge at each look
    DWORD firstWrongMs = 0;      // since the watch began
    uitest::Picture firstWrong;  // the slider then
    std::thread thread;
    ThumbWatch(HWND s, HWND thumb, COLORREF c, int still) : slider(s), face(c), pixels(still) {
        thread = std::thread([this, thumb] {
            const DWORD start = GetTickCount();
            while (!stop) {
                RECT r, t;
                GetWindowRect(slider, &r);
                GetWindowRect(thumb, &t);
                places.push_back(t.left - r.left);
                uitest::Picture pic;
                const int n = ThumbPixels(slider, face, &pic);
                const bool gone = 2 * n < pixels;
                const bool twice = 2 * n > 3 * pixels;
                if (gone) ++missing;
                if (twice) ++doubled;
                if ((gone || twice) && firstWrong.empty()) {
                    firstWrongMs = GetTickCount() - start;
                    firstWrong = std::move(pic);
                }
                ++looks;
                ::Sleep(kEveryMs);
            }
        });
    }
    void Stop() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
    ~ThumbWatch() { Stop(); }
};

}  // namespace

// The map view's connection check never returns: the window thread never
// waits for it. The map counts as offline, two clips play with their
// records, the map opens and closes, messages sent from another thread are
// answered throughout, and X closes the dialog as quickly as ever.
TEST(MainDialogPlay, ConnectionCheckThatNeverReturnsHoldsNothingUp) {
    maindlg::ConnectionCheck never(NeverAnswers);
    const std::string dir =
        MakeFolder("noanswer", {{"a.mp4", "INFINITE/INFI_20240315_093008.mp4", 1},
                                {"b.mp4", "REC_20240315_093000.mp4", 2}});
    Dialog d;
    SendProbe probe(d.hwnd());
    d.dlg->ChooseFolder(dir.c_str());
    ASSERT_EQ(d.Rows().size(), 2u);
    d.DoubleClickRow(0);
    ASSERT_TRUE(WaitPlaying(d));
    EXPECT_EQ(PlayingFile(d), "a.mp4");
    // GPS records reach the labels and the map's position call.
    CDlgDetail& detail = d.dlg->GetDetailDialog();
    EXPECT_TRUE(PumpUntil([&] {
        return detail.m_pValueLat && std::string(detail.m_pValueLat->GetText()) != "+000.000000 N";
    }));
    CPlayerCtrl* p = d.dlg->GetPlayer();
    EXPECT_TRUE(PumpUntil([&] { return p->GetPosition() > 1500; }));
    d.Command(IDC_MAP);
    CDlgGoogle& map = d.dlg->GetMapDialog();
    EXPECT_TRUE(map.IsWindowVisible());
    Pump(300);
    EXPECT_EQ(CGoogleView::ConnectionAnswers(), 0) << "the check is still asking";
    SendMessageA(map.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CLOSE, BN_CLICKED),
                 LPARAM(::GetDlgItem(map.m_hWnd, IDC_CLOSE)));
    EXPECT_FALSE(map.IsWindowVisible());
    // The second clip by its row: on a loaded machine the first (3 s) may
    // already have ended and handed over to it, and Next would wrap round.
    d.DoubleClickRow(1);
    EXPECT_TRUE(PumpUntil([&] { return PlayingFile(d) == "b.mp4"; }));
    EXPECT_TRUE(WaitPlaying(d));
    EXPECT_EQ(PlayingFile(d), "b.mp4");
    Pump(500);
    probe.Stop();
    EXPECT_GT(probe.sent.load(), 20);
    EXPECT_EQ(probe.unanswered.load(), 0) << "longest wait " << probe.longestMs.load() << " ms";
    // X, as the user closes the program: the close does not wait for the
    // check that never returns.
    d.Click(IDC_CLOSE);
    EXPECT_TRUE(PumpUntil([&] { return d.dlg->IsClosed(); }, maindlg::kBound));
    EXPECT_EQ(d.dlg->GetPlayer(), nullptr);
}

// Play pressed on a paused clip while a seek of it has not landed yet (the
// controller reads busy): the seek lands and the clip plays on from there.
TEST(MainDialogPlay, PlayWhileAPausedSeekLandsPlaysOn) {
    HeldReports held;
    HoldingPort& port = held.port;
    Dialog d;
    const std::string clip = uitest::WinePath(kCard + "/INFINITE/INFI_20240315_093004.mp4");
    d.dlg->OpenSingleFile(clip.c_str());
    ASSERT_TRUE(WaitPlaying(d));
    CPlayerCtrl* p = d.dlg->GetPlayer();
    ASSERT_TRUE(PumpUntil([&] { return p->GetPosition() > 1000; }));
    d.Command(IDC_PLAY_PAUSE);
    ASSERT_EQ(d.dlg->GetPlayFace(), UINT(IDB_PLAY));
    ASSERT_TRUE(PumpUntil([&] { return p->GetState() == CTRL_STATE_PAUSED; }));
    Pump(300);
    port.armed = true;
    ASSERT_EQ(p->Seek(0), 1);
    ASSERT_TRUE(PumpUntil([&] { return port.held.load() == 1; }));
    ASSERT_EQ(p->GetState(), CTRL_STATE_BUSY);
    d.Command(IDC_PLAY_PAUSE);
    EXPECT_EQ(d.dlg->GetPlayFace(), UINT(IDB_PAUSE));
    port.released = true;
    EXPECT_TRUE(PumpUntil(
        [&] { return p->GetState() == CTRL_STATE_PLAYING && p->GetPosition() > 300; }, 5000))
        << "state " << p->GetState() << " at " << p->GetPosition();
    EXPECT_LT(p->GetPosition(), 1000) << "played on from the start it was sought to";
}

// A row double-clicked while the playing clip gets ready after a seek is
// not lost: the next clip to play is that row's, once the engine has the
// clip ready (not the row after, at the clip's end).
TEST(MainDialogPlay, ARowDoubleClickedWhileTheClipIsBusyPlays) {
    const std::string dir =
        MakeFolder("busyrow", {{"a.mp4", "INFINITE/INFI_20240315_093008.mp4", 1},
                               {"b.mp4", "REC_20240315_093000.mp4", 2},
                               {"c.mp4", "INFINITE/INFI_20240315_093004.mp4", 3}});
    HeldReports held;
    HoldingPort& port = held.port;
    Dialog d;
    d.dlg->ChooseFolder(dir.c_str());
    ASSERT_EQ(d.Rows().size(), 3u);
    ASSERT_TRUE(PlaysRow(d, 0, "a.mp4"));
    CPlayerCtrl* p = d.dlg->GetPlayer();
    port.armed = true;
    ASSERT_EQ(p->Seek(1000), 1);
    ASSERT_TRUE(PumpUntil([&] { return port.held.load() == 1; }));
    ASSERT_EQ(p->GetState(), CTRL_STATE_BUSY);
    // The list's double-click notice for the last row, handled now, while
    // the engine is busy (real input would be taken up at the pump's pace).
    CThemeListCtrl* list = d.dlg->GetPlayList();
    list->SetSelectionMark(2);
    list->SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    NMITEMACTIVATE notice = {};
    notice.hdr.hwndFrom = list->m_hWnd;
    notice.hdr.idFrom = IDC_PLAYLIST;
    notice.hdr.code = NM_DBLCLK;
    notice.iItem = 2;
    ::SendMessageA(d.hwnd(), WM_NOTIFY, IDC_PLAYLIST, LPARAM(&notice));
    EXPECT_EQ(PlayingFile(d), "a.mp4") << "opened while the engine was busy";
    // A click on another row meanwhile moves the mark, not the request.
    list->SetSelectionMark(1);
    port.released = true;
    ASSERT_TRUE(PumpUntil([&] { return d.dlg->GetCurItem() != 0; }));
    EXPECT_EQ(PlayingFile(d), "c.mp4");
    EXPECT_TRUE(WaitPlaying(d));
}

TEST(MainDialogPlay, NextWrapsAndTheEndAdvancesOneRow) {
    const std::string dir = MakeFolder("next", {{"a.mp4", "INFINITE/INFI_20240315_093008.mp4", 1},
                                                {"b.mp4", "REC_20240315_093000.mp4", 2},
                                                {"c.mp4", "INFINITE/INFI_20240315_093008.mp4", 3}});
    Dialog d;
    d.dlg->ChooseFolder(dir.c_str());
    ASSERT_EQ(d.Rows().size(), 3u);
    d.DoubleClickRow(0);
    EXPECT_TRUE(d.dlg->IsPlayFromList());
    ASSERT_TRUE(WaitPlaying(d));
    EXPECT_EQ(PlayingFile(d), "a.mp4");
    EXPECT_EQ(d.dlg->GetPlayFace(), UINT(IDB_PAUSE));
    // The records reach the labels and the speedometer, and the graph
    // carries the clip's three curves.
    EXPECT_TRUE(PumpUntil([&] {
        return d.Text(IDC_DATE_LABEL).rfind("2024/03/15 09:30:", 0) == 0;
    })) << d.Text(IDC_DATE_LABEL);
    EXPECT_TRUE(PumpUntil([&] { return d.dlg->GetSpeedKmh() > 1.0f; }));
    {
        // The detail dialog's values follow the records while the clip plays.
        CDlgDetail& detail = d.dlg->GetDetailDialog();
        auto text = [](CThemeStatic* s) { return s ? std::string(s->GetText()) : "<no label>"; };
        EXPECT_TRUE(PumpUntil([&] { return text(detail.m_pValueLat) != "+000.000000 N"; }));
        const struct {
            const char* name;
            CThemeStatic* label;
            const char* pattern;
        } values[] = {{"latitude", detail.m_pValueLat, R"([+-]\d{3}\.\d{6} [NS])"},
                      {"longitude", detail.m_pValueLng, R"([+-]\d{3}\.\d{6} [EW])"},
                      {"x", detail.m_pValueX, R"([+-]\d+\.\d{3})"},
                      {"y", detail.m_pValueY, R"([+-]\d+\.\d{3})"},
                      {"z", detail.m_pValueZ, R"([+-]\d+\.\d{3})"},
                      {"speed", detail.m_pValueSpeed, R"( {0,2}\d+)"}};
        for (const auto& v : values)
            EXPECT_TRUE(std::regex_match(text(v.label), std::regex(v.pattern)))
                << v.name << ": " << text(v.label);
    }
    {
        const uitest::Picture pic = uitest::CaptureClient(d.hwnd());
        const RECT graph = {14, 602, 14 + 549, 602 + 97};
        for (COLORREF pen : {COLORREF(0xBC7200), COLORREF(0x1EC81E), COLORREF(0x1E1EC8)})
            EXPECT_GT(pic.CountColor(pen, graph, 8), 20) << std::hex << pen;
    }
    // Next: b, c, then back to a.
    for (const char* expected : {"b.mp4", "c.mp4", "a.mp4", "b.mp4", "c.mp4"}) {
        d.Command(IDC_NEXT);
        EXPECT_TRUE(WaitPlaying(d)) << expected;
        EXPECT_EQ(PlayingFile(d), expected);
    }
    // c (3 s) plays to its end: the list moves on by one row, to a, once.
    ASSERT_TRUE(PumpUntil([&] { return d.dlg->GetCurItem() == 0; }, 15000));
    EXPECT_TRUE(WaitPlaying(d));
    Pump(1000);
    EXPECT_EQ(d.dlg->GetCurItem(), 0);
    EXPECT_EQ(PlayingFile(d), "a.mp4");
}

TEST(MainDialogPlay, UnplayableClipLeavesByItsOwnRow) {
    struct Case {
        const char* name;
        bool rebuildFirst;  // FOLDER rebuilds the list before the failure arrives
        bool cutRecording;  // the clip opens, but its media data ends early
    };
    const Case cases[] = {{"double click on the damaged row", false, false},
                          {"list rebuilt while the damaged clip opens", true, false},
                          {"double click on a recording cut short", false, true}};
    for (const Case& c : cases) {
        const std::string dir = MakeFolder(
            "bad", {{"a.mp4", "INFINITE/INFI_20240315_093008.mp4", 1},
                    {"bad.mp4", c.cutRecording ? "INFINITE/INFI_20240315_093008.mp4" : "", 2},
                    {"c.mp4", "INFINITE/INFI_20240315_093008.mp4", 3}});
        if (c.cutRecording) {
            ASSERT_TRUE(CutMediaData(dir + "\\bad.mp4"));
        }
        uitest::MessageBoxCatcher boxes;
        AfxSetMessageBoxHook(&uitest::AnswerMessageBox);
        Dialog d;
        d.dlg->ChooseFolder(dir.c_str());
        ASSERT_EQ(d.Rows().size(), 3u) << c.name;
        // The damaged clip is row 1.
        CThemeListCtrl* l = d.dlg->GetPlayList();
        l->SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        l->SetSelectionMark(1);
        NMHDR hdr = {l->m_hWnd, UINT_PTR(IDC_PLAYLIST), UINT(NM_DBLCLK)};
        d.dlg->SendMessage(WM_NOTIFY, IDC_PLAYLIST, reinterpret_cast<LPARAM>(&hdr));
        if (c.rebuildFirst) d.dlg->ChooseFolder(dir.c_str());
        ASSERT_TRUE(PumpUntil([&] { return boxes.count() > 0; })) << c.name;
        const std::string expected = [] {
            char buf[256] = {};
            LoadStringA(GetModuleHandleA(nullptr), IDS_DAMAGED_FILE, buf, sizeof buf);
            return std::string(buf);
        }();
        EXPECT_EQ(boxes.boxes()[0].text, expected) << c.name;
        ASSERT_TRUE(WaitPlaying(d)) << c.name;
        std::vector<std::string> files;
        for (const std::string& p : d.RowPaths()) files.push_back(FileOf(p));
        EXPECT_EQ(files, (std::vector<std::string>{"a.mp4", "c.mp4"})) << c.name;
        EXPECT_EQ(PlayingFile(d), "c.mp4") << c.name;
        // The Play button refills the list without the removed clip.
        d.Command(IDC_RADIO_PLAY);
        EXPECT_EQ(d.Rows().size(), 2u) << c.name;
        d.dlg->Close();
        AfxSetMessageBoxHook(nullptr);
    }
}

// A clip opened by hand, played to its end or sought there with a click at
// the seek slider's right end: the same end. The engine, asked by the open
// record to pause after a seek at the end, rewinds (such a seek), so the
// clip stands paused at its start, with the play face.
TEST(MainDialogPlay, SingleClipAtItsEnd) {
    struct Case {
        const char* name;
        bool seek;
    };
    const Case cases[] = {{"played to its end", false}, {"sought to its end", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog d;
        const std::string clip = uitest::WinePath(kCard + "/INFINITE/INFI_20240315_093008.mp4");
        d.dlg->OpenSingleFile(clip.c_str());
        ASSERT_TRUE(WaitPlaying(d));
        EXPECT_FALSE(d.dlg->IsPlayFromList());
        EXPECT_EQ(d.Rows().size(), 1u);
        EXPECT_EQ(d.dlg->GetPlayFace(), UINT(IDB_PAUSE));
        CPlayerCtrl* p = d.dlg->GetPlayer();
        int at = 0;
        if (c.seek) {
            // A second in, well before the clip's own end (3 s).
            ASSERT_TRUE(PumpUntil([&] { return (at = p->GetPosition()) >= 1000; }));
            ASSERT_LT(at, 2000);
            RECT r;
            ::GetWindowRect(::GetDlgItem(d.hwnd(), IDC_SEEK_SLIDER), &r);
            POINT end = {r.right - 1, (r.top + r.bottom) / 2};
            ::ScreenToClient(d.hwnd(), &end);
            uitest::ClickClient(d.hwnd(), end.x, end.y);
        }
        // Until the end, the clip plays on from where it was (a seek to
        // the end does not start it over).
        bool startedOver = false;
        ASSERT_TRUE(PumpUntil(
            [&] {
                startedOver |= p->GetState() == CTRL_STATE_PLAYING && p->GetPosition() + 200 < at;
                return d.dlg->GetPlayFace() == UINT(IDB_PLAY);
            },
            30000));
        EXPECT_FALSE(startedOver);
        Pump(1500);
        EXPECT_EQ(p->GetState(), CTRL_STATE_PAUSED);
        EXPECT_LT(p->GetPosition(), 100);
        EXPECT_EQ(d.Text(IDC_TIME_LABEL).substr(0, 6), "00:00/");
        EXPECT_EQ(d.dlg->GetPlayFace(), UINT(IDB_PLAY));
        // Play starts the clip again from its start.
        d.Command(IDC_PLAY_PAUSE);
        ASSERT_TRUE(WaitPlaying(d));
        EXPECT_EQ(d.dlg->GetPlayFace(), UINT(IDB_PAUSE));
        EXPECT_LT(p->GetPosition(), 1500);
    }
}

// A clip without recorder data after one with it: from the moment it opens
// nothing shows the earlier clip's time, speed or position. And when every
// clip of a list turns out damaged, the play button is left showing play.
TEST(MainDialogPlay, NoValuesOfTheWrongClip) {
    const std::string dir =
        MakeFolder("nodata", {{"a.mp4", "INFINITE/INFI_20240315_093008.mp4", 1},
                              {"b.mp4", "INFINITE/INFI_20240315_093004.mp4", 2}});
    ASSERT_TRUE(DropDataTrack(dir + "\\b.mp4"));
    Dialog d;
    d.dlg->ChooseFolder(dir.c_str());
    ASSERT_EQ(d.Rows().size(), 2u);
    CDlgDetail& detail = d.dlg->GetDetailDialog();
    auto text = [](CThemeStatic* s) { return s ? std::string(s->GetText()) : "<no label>"; };
    d.DoubleClickRow(0);
    ASSERT_TRUE(WaitPlaying(d));
    ASSERT_TRUE(PumpUntil([&] {
        return d.Text(IDC_DATE_LABEL).rfind("2024/03/15 09:30:", 0) == 0 &&
               d.dlg->GetSpeedKmh() > 1.0f && text(detail.m_pValueLat) != "+000.000000 N" &&
               text(detail.m_pValueX) != "+0.000";
    })) << d.Text(IDC_DATE_LABEL)
        << " " << text(detail.m_pValueLat);
    d.Command(IDC_NEXT);
    ASSERT_TRUE(WaitPlaying(d));
    ASSERT_EQ(PlayingFile(d), "b.mp4");
    const auto pos = d.dlg->GetPlayer()->GetPosition();
    ASSERT_TRUE(PumpUntil([&] { return d.dlg->GetPlayer()->GetPosition() > pos + 1000; }));
    EXPECT_EQ(d.Text(IDC_DATE_LABEL), "");
    EXPECT_EQ(d.dlg->GetSpeedKmh(), 0.0f);
    const struct {
        const char* name;
        CThemeStatic* label;
        const char* empty;
    } values[] = {{"x", detail.m_pValueX, "+0.000"},
                  {"y", detail.m_pValueY, "+0.000"},
                  {"z", detail.m_pValueZ, "+0.000"},
                  {"latitude", detail.m_pValueLat, "+000.000000 N"},
                  {"longitude", detail.m_pValueLng, "+000.000000 E"}};
    for (const auto& v : values) EXPECT_EQ(text(v.label), v.empty) << v.name;
    EXPECT_TRUE(std::regex_match(text(detail.m_pValueSpeed), std::regex(" *0")))
        << text(detail.m_pValueSpeed);
    d.dlg->Close();
}

TEST(MainDialogPlay, EveryClipDamagedLeavesPlayShowing) {
    const std::string dir = MakeFolder("alldamaged", {{"x.mp4", "", 1}, {"y.mp4", "", 2}});
    uitest::MessageBoxCatcher boxes;
    AfxSetMessageBoxHook(&uitest::AnswerMessageBox);
    {
        Dialog d;
        d.dlg->ChooseFolder(dir.c_str());
        ASSERT_EQ(d.Rows().size(), 2u);
        d.DoubleClickRow(0);
        EXPECT_TRUE(PumpUntil([&] { return d.Rows().empty(); }, 15000));
        Pump(500);
        EXPECT_EQ(boxes.count(), 2);
        EXPECT_EQ(d.dlg->GetPlayFace(), UINT(IDB_PLAY));
        d.dlg->Close();
    }
    AfxSetMessageBoxHook(nullptr);
}

// Space pauses a playing clip and plays a paused one, the button's face
// following.
TEST(MainDialogPlay, SpaceTogglesPauseAndPlay) {
    const std::string dir =
        MakeFolder("space", {{"a.mp4", "INFINITE/INFI_20240315_093008.mp4", 1}});
    Dialog d;
    d.dlg->ChooseFolder(dir.c_str());
    ASSERT_EQ(d.Rows().size(), 1u);
    d.DoubleClickRow(0);
    ASSERT_TRUE(WaitPlaying(d));
    struct Press {
        int state;
        UINT face;
    };
    const Press presses[] = {{CTRL_STATE_PAUSED, IDB_PLAY},
                             {CTRL_STATE_PLAYING, IDB_PAUSE},
                             {CTRL_STATE_PAUSED, IDB_PLAY}};
    for (const Press& p : presses) {
        d.Key(VK_SPACE);
        EXPECT_TRUE(PumpUntil([&] { return d.dlg->GetPlayer()->GetState() == p.state; }, 5000))
            << "state " << d.dlg->GetPlayer()->GetState() << ", wanted " << p.state;
        EXPECT_EQ(p.face, d.dlg->GetPlayFace());
    }
    // Paused, the picture stands still.
    const uint32_t at = d.dlg->GetPlayer()->GetPosition();
    Pump(300);
    EXPECT_EQ(at, d.dlg->GetPlayer()->GetPosition());
}

namespace {

// Whether `upper` stands above `lower` among the top-level windows.
bool StandsAbove(HWND upper, HWND lower) {
    for (HWND h = ::GetWindow(upper, GW_HWNDNEXT); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (h == lower) return true;
    return false;
}

}  // namespace

// The detail and map windows, once shown, stand over the main dialog as
// clips open: on a double-clicked row, on NEXT, and when a clip's end moves
// on to the next row. Each time the user has worked in the detail window,
// then the dialog is made the active window again (as a window manager does
// on a click on its frame) before the step. Under Wine the dialog's next
// focus change then raises it over the windows it owns a moment later,
// telling neither. The stacking is waited for once the clip plays, and read
// again after a second of playing.
TEST(MainDialogPlay, ShownPopupsStayOverTheDialogAsClipsOpen) {
    const std::string dir =
        MakeFolder("popups", {{"a.mp4", "INFINITE/INFI_20240315_093004.mp4", 1},
                              {"b.mp4", "REC_20240315_093000.mp4", 2},
                              {"c.mp4", "INFINITE/INFI_20240315_093011.mp4", 3}});
    Dialog d;
    d.dlg->ChooseFolder(dir.c_str());
    ASSERT_EQ(d.Rows().size(), 3u);
    d.Command(IDC_MAP);
    CDlgDetail& detail = d.dlg->GetDetailDialog();
    CDlgGoogle& map = d.dlg->GetMapDialog();
    ASSERT_TRUE(map.IsWindowVisible());
    auto popupsOver = [&] {
        return StandsAbove(detail.m_hWnd, d.hwnd()) && StandsAbove(map.m_hWnd, d.hwnd());
    };
    auto stacking = [&] {
        std::string s;
        for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT))
            if (h == d.hwnd() || h == detail.m_hWnd || h == map.m_hWnd)
                s += h == d.hwnd() ? " main" : h == detail.m_hWnd ? " detail" : " map";
        return s;
    };
    // The row that plays after each step: the first, then each time the
    // one after the row that played (a clip may end and move on by itself
    // while the step is prepared).
    const struct {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"a double click on a row", [&] { d.DoubleClickRow(0); }},
        {"NEXT", [&] { d.Click(IDC_NEXT); }},
        {"the end of a clip", [] {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // DETAIL shows the window over the dialog (again, should a step
        // before have left it under).
        d.Command(IDC_DETAIL);
        ASSERT_TRUE(detail.IsWindowVisible());
        ASSERT_TRUE(PumpUntil(popupsOver)) << "from the top:" << stacking();
        // A click on its heading "가속도" (its body takes no clicks) makes
        // it the active window.
        ASSERT_NE(detail.m_pHeadAccel, nullptr);
        RECT head;
        ::GetClientRect(detail.m_pHeadAccel->m_hWnd, &head);
        uitest::ClickClient(detail.m_pHeadAccel->m_hWnd, head.right / 2, head.bottom / 2);
        ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == detail.m_hWnd; }))
            << "the detail window did not take the click";
        ::SetForegroundWindow(d.hwnd());
        ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == d.hwnd(); }));
        const int before = d.dlg->GetCurItem();
        const int row = before < 0 ? 0 : (before + 1) % 3;
        s.act();
        ASSERT_TRUE(PumpUntil([&] { return d.dlg->GetCurItem() == row; }, 15000))
            << "row " << d.dlg->GetCurItem() << ", wanted " << row;
        ASSERT_TRUE(WaitPlaying(d));
        EXPECT_TRUE(PumpUntil(popupsOver, 5000)) << "from the top:" << stacking();
        CPlayerCtrl* p = d.dlg->GetPlayer();
        const int at = p->GetPosition();
        ASSERT_TRUE(
            PumpUntil([&] { return p->GetPosition() >= at + 1000 || d.dlg->GetCurItem() != row; }));
        EXPECT_TRUE(popupsOver()) << "a second later, from the top:" << stacking();
    }
    d.dlg->Close();
}

// The seek bar's thumb stays on the screen while clips play, across the
// change to the next clip, with every core kept busy: it moves several
// times a second while the window thread waits its turn, and a thumb that
// had to wait for its paint after each move was missing most of the time.
TEST(MainDialogPlay, SeekThumbStaysOnScreenWhilePlaying) {
    const std::string dir = MakeFolder("thumb", {{"a.mp4", "INFINITE/INFI_20240315_093008.mp4", 1},
                                                 {"b.mp4", "REC_20240315_093000.mp4", 2}});
    Dialog d;
    d.dlg->ChooseFolder(dir.c_str());
    ASSERT_EQ(d.Rows().size(), 2u);
    CThemeSlider* seek = d.dlg->GetSeekSlider();
    ASSERT_NE(seek, nullptr);
    HWND thumb = seek->GetThumb()->GetSafeHwnd();
    Pump(300);
    // The thumb's colour, and the track's far from it, before anything plays.
    RECT t, r;
    GetWindowRect(thumb, &t);
    GetWindowRect(seek->GetSafeHwnd(), &r);
    const COLORREF face = uitest::ScreenPixel((t.left + t.right) / 2, (t.top + t.bottom) / 2);
    const COLORREF track = uitest::ScreenPixel(r.right - 40, (r.top + r.bottom) / 2);
    ASSERT_FALSE(uitest::ColorNear(face, track, 40))
        << std::hex << "thumb " << face << ", track " << track;
    const int still = ThumbPixels(seek->GetSafeHwnd(), face);
    ASSERT_GT(still, (t.right - t.left) * (t.bottom - t.top) / 3);

    BusyCores load;
    ThumbWatch watch(seek->GetSafeHwnd(), thumb, face, still);
    d.DoubleClickRow(0);
    ASSERT_TRUE(WaitPlaying(d));
    EXPECT_TRUE(PumpUntil(
        [&] { return PlayingFile(d) == "b.mp4" && d.dlg->GetPlayer()->GetPosition() > 1500; },
        2 * maindlg::kBound))
        << "playing " << PlayingFile(d) << " at " << d.dlg->GetPlayer()->GetPosition();
    watch.Stop();
    load.Stop();

    std::vector<int> places = watch.places;
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    EXPECT_GT(places.size(), 10u) << "the thumb hardly moved: nothing was watched playing";
    EXPECT_GE(watch.looks.load(), 40);
    if (watch.missing > 0 || watch.doubled > 0) {
        char png[MAX_PATH];
        GetTempPathA(MAX_PATH, png);
        lstrcatA(png, "seek_thumb_wrong.png");
        watch.firstWrong.SavePng(png);
        ADD_FAILURE() << "of " << watch.looks.load() << " looks, the thumb was missing in "
                      << watch.missing.load() << " and showed twice in " << watch.doubled.load()
                      << ", first after " << watch.firstWrongMs << " ms (the slider then: " << png
                      << ")";
    }
}

// The card the list reads is formatted while one of its clips plays: that
// clip stops, its picture goes, and the list is built again from what the
// card holds now. A format of another card changes nothing.
TEST(MainDialogPlay, AFormatOfTheListsCardStopsItsClipAndBuildsTheListAgain) {
    const std::string dir =
        MakeFolder("formatted", {{"a.mp4", "INFINITE/INFI_20240315_093008.mp4", 1},
                                 {"b.mp4", "INFINITE/INFI_20240315_093004.mp4", 2}});
    Dialog d;
    d.dlg->ChooseFolder(dir.c_str());
    ASSERT_EQ(d.Rows().size(), 2u);
    ASSERT_TRUE(PlaysRow(d, 1, "b.mp4"));
    CPlayerCtrl* p = d.dlg->GetPlayer();
    ASSERT_TRUE(PumpUntil([&] { return p->HasDrawnPicture(); }));
    const char drive = char(toupper(static_cast<unsigned char>(dir[0])));

    d.dlg->OnCardFormatted(drive == 'Q' ? 'P' : 'Q');
    EXPECT_NE(p->GetState(), CTRL_STATE_CLOSED) << "another card";
    EXPECT_EQ(d.Rows().size(), 2u);
    EXPECT_FALSE(d.dlg->IsPictureCleared());

    // What the format left: the clip that played (the engine holds it open).
    ASSERT_TRUE(DeleteFileA((dir + "\\a.mp4").c_str()));
    d.dlg->OnCardFormatted(char(tolower(static_cast<unsigned char>(drive))));
    EXPECT_EQ(p->GetState(), CTRL_STATE_CLOSED);
    EXPECT_EQ(d.dlg->GetPlayFace(), UINT(IDB_PLAY));
    EXPECT_EQ(d.Text(IDC_TIME_LABEL), "00:00/00:00");
    EXPECT_EQ(d.RowPaths(), std::vector<std::string>{dir + "\\b.mp4"});
    EXPECT_EQ(d.dlg->GetCurItem(), -1);
    EXPECT_TRUE(d.dlg->IsPictureCleared());
    Pump(100);
    RECT video;
    ::GetWindowRect(::GetDlgItem(d.hwnd(), IDC_VIDEO), &video);
    const uitest::Picture area = uitest::CaptureScreen(video);
    ASSERT_FALSE(area.empty());
    EXPECT_EQ(area.CountColor(RGB(0, 0, 0), {0, 0, area.width, area.height}, 8),
              int(area.pixels.size()))
        << "the picture area is not cleared";
    d.dlg->Close();
}

// Records the closed clip reported and the window had not taken up yet name
// entries of that clip's table: taken up once the next clip has opened, they
// would show the next clip's data at the closed one's moment. A clip
// without pictures, whose own records never come, keeps an empty date
// label and a speed of 0.
TEST(MainDialogPlay, RecordsOfTheClosedClipAreNotShownForTheNext) {
    const std::string audioOnly =
        uitest::WinePath(std::string(DC_TESTDATA) + "/damaged/rec_audio_only.mp4");
    ASSERT_NE(GetFileAttributesA(audioOnly.c_str()), INVALID_FILE_ATTRIBUTES)
        << audioOnly << " (made by the testdata_damaged fixture)";
    const std::string dir = MakeFolder("stalerecords", {{"a.mp4", "REC_20240315_093000.mp4", 1}});
    Dialog d;
    d.dlg->ChooseFolder(dir.c_str());
    d.DoubleClickRow(0);
    ASSERT_TRUE(WaitPlaying(d));
    // The clip without pictures comes from this one: same records, same
    // table. A G-sensor record and a GPS record with a speed of it.
    const TextSampleTable& t = d.dlg->GetPlayer()->Samples();
    int gsensor = -1, gps = -1;
    for (uint32_t i = 0; i < t.Count(); ++i) {
        GpsFix fix;
        if (gsensor < 0 && IsGSensorRecord(t.At(i))) gsensor = int(i);
        if (gps < 0 && Gps_Decode(t.At(i), &fix) && fix.speedKmh > 1.0f) gps = int(i);
    }
    ASSERT_GE(gsensor, 0);
    ASSERT_GE(gps, 0);
    // Still queued when the next clip opens.
    PostMessageA(d.hwnd(), WM_PLAYER_GSENSOR, WPARAM(gsensor), 0);
    PostMessageA(d.hwnd(), WM_PLAYER_GPS, WPARAM(gps), 0);
    d.dlg->OpenAndPlay(audioOnly.c_str());
    ASSERT_TRUE(WaitPlaying(d));
    const int pos = d.dlg->GetPlayer()->GetPosition();
    ASSERT_TRUE(PumpUntil([&] { return d.dlg->GetPlayer()->GetPosition() > pos + 1000; }));
    EXPECT_EQ(d.Text(IDC_DATE_LABEL), "");
    EXPECT_EQ(d.dlg->GetSpeedKmh(), 0.0f);
    EXPECT_TRUE(d.dlg->IsPictureCleared());
    d.dlg->Close();
}

namespace {

// Counts the position records the dialog's window has taken up (each
// WM_PLAYER_GPS its procedure receives), for as long as it lives.
class GpsReports {
public:
    explicit GpsReports(HWND hwnd) : hwnd_(hwnd) {
        Count() = 0;
        Old() = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    ~GpsReports() { SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Old())); }
    GpsReports(const GpsReports&) = delete;
    GpsReports& operator=(const GpsReports&) = delete;
    int taken() const { return Count(); }
    // True while a position record waits in the window's queue.
    bool waiting() const {
        MSG m;
        return PeekMessageA(&m, hwnd_, WM_PLAYER_GPS, WM_PLAYER_GPS, PM_NOREMOVE) != FALSE;
    }

private:
    static int& Count() {
        static int n = 0;
        return n;
    }
    static WNDPROC& Old() {
        static WNDPROC p = nullptr;
        return p;
    }
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_PLAYER_GPS) ++Count();
        return CallWindowProcA(Old(), h, m, w, l);
    }
    HWND hwnd_;
};

// The speed of each position record whose time lies in [fromMs, toMs].
std::vector<float> SpeedsBetween(const TextSampleTable& t, uint32_t fromMs, uint32_t toMs) {
    std::vector<float> out;
    for (uint32_t i = 0; i < t.Count(); ++i) {
        GpsFix fix;
        if (t.TimeAt(i) >= fromMs && t.TimeAt(i) <= toMs && Gps_Decode(t.At(i), &fix))
            out.push_back(fix.speedKmh);
    }
    return out;
}

// The position record due at a picture's time: the last one logged at or
// before it; -1 when there is none.
int DueGps(const TextSampleTable& t, uint32_t pictureMs) {
    int due = -1;
    for (uint32_t i = 0; i < t.Count() && t.TimeAt(i) <= pictureMs; ++i) {
        GpsFix fix;
        if (Gps_Decode(t.At(i), &fix)) due = int(i);
    }
    return due;
}

}  // namespace

// A minute's clip whose recorder logged a position and a G-sensor record
// every 100 ms: 1,200 records. Sought to 55 s and played to its last
// second, the date, the speed, the detail's G values and the graph follow
// the records of those seconds, the last ones of the clip (the records
// after the first 1,024, from 51.2 s on, were once dropped, and everything
// stood on the record at 51.2 s); paused and sought there, the speed is
// the one of the record due at the picture shown.
TEST(MainDialogPlay, TheLastRecordsOfAMinuteAtTwentyRecordsASecondAreShown) {
    const std::string clip =
        uitest::WinePath(std::string(DC_TESTDATA) + "/records/MINUTE_20240315_095000.mp4");
    ASSERT_NE(GetFileAttributesA(clip.c_str()), INVALID_FILE_ATTRIBUTES)
        << clip << " (made by tests/app/data/make_record_clips.sh, the testdata_records fixture)";
    Dialog d;
    d.dlg->OpenAndPlay(clip.c_str());
    ASSERT_TRUE(WaitPlaying(d));
    CPlayerCtrl* p = d.dlg->GetPlayer();
    const TextSampleTable& t = p->Samples();
    ASSERT_EQ(t.Count(), 1200u);
    EXPECT_EQ(t.TimeAt(1199), 59950u);
    ASSERT_GE(p->SeekFlagged(55000), 0);
    // The recorder's clock started at 09:50:00 with the clip: the date's
    // seconds are the clip's. The labels of a moment may trail the position
    // report by a record or two; they never stand seconds back.
    struct Look {
        int positionMs;
        std::string date;
        float speed;
    };
    std::vector<Look> looks;
    int last = -1;
    PumpUntil(
        [&] {
            const int pos = p->GetPosition();
            if (p->GetState() != CTRL_STATE_PLAYING || pos < 55500 || pos == last) return false;
            last = pos;
            looks.push_back({pos, d.Text(IDC_DATE_LABEL), d.dlg->GetSpeedKmh()});
            return pos >= 59400;
        },
        90000);
    ASSERT_FALSE(looks.empty()) << "the clip never played past 55.5 s";
    EXPECT_GE(looks.back().positionMs, 59400) << "the clip did not reach its last second";
    p->Pause();
    for (const Look& l : looks) {
        SCOPED_TRACE("at " + std::to_string(l.positionMs) + " ms");
        int hh = -1, mm = -1, ss = -1;
        ASSERT_EQ(std::sscanf(l.date.c_str(), "2024/03/15 %d:%d:%d", &hh, &mm, &ss), 3) << l.date;
        EXPECT_EQ(hh * 60 + mm, 9 * 60 + 50) << l.date;
        EXPECT_NEAR(ss * 1000, l.positionMs - 500, 1000) << l.date;
        // The speed of a record of those moments (it rises a tenth of a
        // km/h a record).
        const std::vector<float> speeds =
            SpeedsBetween(t, uint32_t(l.positionMs - 1000), uint32_t(l.positionMs + 500));
        ASSERT_FALSE(speeds.empty());
        const auto range = std::minmax_element(speeds.begin(), speeds.end());
        EXPECT_TRUE(l.speed >= *range.first && l.speed <= *range.second)
            << l.speed << " km/h is no speed of its moment (" << *range.first << " to "
            << *range.second << ")";
    }
    // Paused, each exact seek lands on the picture of its target (ten a
    // second, from 0), and the speedometer and the detail's speed show the
    // position record due at that picture, within the record's own
    // resolution (a hundredth of a knot): not the one before or after it,
    // a tenth of a km/h away. Judged once the seek is shown, its record
    // taken up and the dial painted.
    const GpsReports reports(d.hwnd());
    ASSERT_TRUE(PumpUntil([&] {
        return p->GetState() == CTRL_STATE_PAUSED && !p->IsSeekUnderWay() && !reports.waiting();
    }));
    for (int target : {55150, 59480, 56920, 58030}) {
        SCOPED_TRACE("paused, sought to " + std::to_string(target) + " ms");
        const int taken = reports.taken();
        // The engine takes it once it rests (the pause has come through).
        ASSERT_TRUE(PumpUntil([&] { return p->SeekFlagged(target) != 0; }));
        ASSERT_TRUE(PumpUntil([&] {
            const int pos = p->GetPosition();
            return p->GetState() == CTRL_STATE_PAUSED && !p->IsSeekUnderWay() && pos <= target &&
                   pos > target - 100 && reports.taken() > taken && !reports.waiting() &&
                   !GetUpdateRect(d.hwnd(), nullptr, FALSE);
        })) << "position "
            << p->GetPosition() << ", " << reports.taken() - taken << " records taken up";
        const int pos = p->GetPosition();
        const int due = DueGps(t, uint32_t(pos - pos % 100));
        ASSERT_GE(due, 0);
        GpsFix fix;
        ASSERT_TRUE(Gps_Decode(t.At(uint32_t(due)), &fix));
        std::printf(
            "sought to %d: at %d ms, record #%d of %u ms due (%.3f km/h), %.3f km/h shown\n",
            target, pos, due, t.TimeAt(due), double(fix.speedKmh), double(d.dlg->GetSpeedKmh()));
        EXPECT_NEAR(d.dlg->GetSpeedKmh(), fix.speedKmh, 0.01f * 1.852f / 2)
            << "the record due is #" << due << " at " << t.TimeAt(due) << " ms";
        char dial[32];
        Dial_SpeedText(fix.speedKmh, dial, sizeof dial);
        EXPECT_EQ(std::string(d.dlg->GetDetailDialog().m_pValueSpeed->GetText()), dial);
    }
    // Paused: the detail shows the G values of a record of this moment.
    const int pos = p->GetPosition();
    std::vector<std::string> due;
    for (uint32_t i = 0; i < t.Count(); ++i) {
        GSensorValues v;
        if (t.TimeAt(i) + 400 < uint32_t(pos) || t.TimeAt(i) > uint32_t(pos) + 100 ||
            !GSensor_Decode(t.At(i), &v))
            continue;
        char x[16];
        std::snprintf(x, sizeof x, "%+.3f", double(v.x));
        due.push_back(x);
    }
    ASSERT_FALSE(due.empty());
    const std::string shownX(d.dlg->GetDetailDialog().m_pValueX->GetText());
    EXPECT_NE(std::find(due.begin(), due.end(), shownX), due.end())
        << shownX << " at " << pos << " ms is no G value of its moment";
    // The graph: a segment for each record, the last at the clip's end.
    const std::vector<GraphSegment> curves =
        Graph_BuildCurves(t, t.Count(), uint32_t(p->Info().duration));
    ASSERT_EQ(curves.size(), 1200u);
    EXPECT_EQ(curves.back().to.x, Graph_SampleX(59950, uint32_t(p->Info().duration)));
    d.dlg->Close();
}

namespace {

std::string StringOf(UINT id) {
    char buf[256] = {};
    LoadStringA(GetModuleHandleA(nullptr), id, buf, sizeof buf);
    return buf;
}

std::vector<std::string> RowFiles(const Dialog& d) {
    std::vector<std::string> files;
    for (const std::string& p : d.RowPaths()) files.push_back(FileOf(p));
    return files;
}

// Cuts a file that is open for play to its first tenth, as reads that start
// failing while it plays leave it (the player opens it letting others write).
bool CutWhileOpen(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const DWORD size = GetFileSize(h, nullptr);
    const bool cut =
        size != INVALID_FILE_SIZE &&
        SetFilePointer(h, LONG(size / 10), nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
        SetEndOfFile(h);
    CloseHandle(h);
    return cut;
}

// Takes a folder of the test and its two clip folders away, files first.
void RemoveTestFolder(const std::string& dir) {
    maindlg::TempFolder(dir.substr(dir.find("maindlg_") + 8).c_str());
    RemoveDirectoryA((dir + "\\INFINITE").c_str());
    RemoveDirectoryA((dir + "\\EVENT").c_str());
    RemoveDirectoryA(dir.c_str());
}

// What a stopped player shows: the play face, the time of no clip, the
// thumb at the start, a black picture area, and nothing open.
void ExpectStopped(const Dialog& d, const char* when) {
    EXPECT_EQ(d.dlg->GetPlayer()->GetState(), CTRL_STATE_CLOSED) << when;
    EXPECT_EQ(d.dlg->GetPlayFace(), UINT(IDB_PLAY)) << when;
    EXPECT_EQ(d.Text(IDC_TIME_LABEL), "00:00/00:00") << when;
    EXPECT_EQ(d.dlg->GetSeekSlider()->GetPos(), 0) << when;
    EXPECT_TRUE(d.dlg->IsPictureCleared()) << when;
}

}  // namespace

// One clip's file deleted while the card is in (by a person, or by the
// recorder's loop overwriting it): the list reaches its row, reports it once
// as a clip that cannot be played, drops it and plays the next one; the
// passes after go by its place without a stop.
TEST(MainDialogPlay, AClipDeletedWithTheCardInLeavesTheListWhichPlaysOn) {
    const std::string dir =
        MakeFolder("deleted", {{"a.mp4", "INFINITE/INFI_20240315_093008.mp4", 1},
                               {"b.mp4", "INFINITE/INFI_20240315_093008.mp4", 2},
                               {"c.mp4", "INFINITE/INFI_20240315_093008.mp4", 3}});
    uitest::MessageBoxCatcher boxes;
    AfxSetMessageBoxHook(&uitest::AnswerMessageBox);
    {
        Dialog d;
        d.dlg->ChooseFolder(dir.c_str());
        ASSERT_EQ(d.Rows().size(), 3u);
        ASSERT_TRUE(DeleteFileA((dir + "\\b.mp4").c_str()));
        ASSERT_TRUE(PlaysRow(d, 0, "a.mp4"));
        EXPECT_TRUE(PumpUntil([&] { return PlayingFile(d) == "c.mp4" && WaitPlaying(d); }))
            << "stays at " << PlayingFile(d) << " after " << boxes.count() << " boxes";
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.boxes()[0].text, StringOf(IDS_DAMAGED_FILE));
        EXPECT_EQ(RowFiles(d), (std::vector<std::string>{"a.mp4", "c.mp4"}));
        // The next pass: c, a, then c again, with nothing more to say.
        for (const char* next : {"a.mp4", "c.mp4"})
            EXPECT_TRUE(PumpUntil([&] { return PlayingFile(d) == next && WaitPlaying(d); }))
                << next << ": stays at " << PlayingFile(d);
        EXPECT_EQ(boxes.count(), 1);
        // The Play button refills the list without it.
        d.Command(IDC_RADIO_PLAY);
        EXPECT_EQ(d.Rows().size(), 2u);
        d.dlg->Close();
    }
    AfxSetMessageBoxHook(nullptr);
}

// Reads of a playing clip start failing (its file cut), and the clip ends
// short: with its card gone too (its folder renamed), the list stops with one
// "open failed", keeps the rows and shows nothing of the clip, and plays
// again once the card is back; with the card in place, the clip is damaged:
// one "damaged file", its row goes, and the next one plays.
TEST(MainDialogPlay, ReadsFailingWhileAClipPlays) {
    const struct {
        const char* name;
        bool pulled;
        UINT box;
        std::vector<std::string> rows;
    } cases[] = {
        {"the card pulled out", true, IDS_OPEN_FAILED, {"a.mp4", "b.mp4"}},
        {"the file cut with the card in", false, IDS_DAMAGED_FILE, {"b.mp4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = MakeFolder("readsfail", {{"a.mp4", "REC_20240315_093000.mp4", 1},
                                                         {"b.mp4", "REC_20240315_093000.mp4", 2}});
        const std::string pulled = dir + "_pulled";
        RemoveTestFolder(pulled);
        uitest::MessageBoxCatcher boxes;
        AfxSetMessageBoxHook(&uitest::AnswerMessageBox);
        {
            Dialog d;
            d.dlg->ChooseFolder(dir.c_str());
            ASSERT_EQ(d.Rows().size(), 2u);
            CPlayerCtrl* p = d.dlg->GetPlayer();
            // Cut while most of the clip (4 s) is still to come, so that it
            // ends well short of its length; a loaded machine that let it
            // run further starts it again.
            bool cut = false;
            for (int attempt = 0; attempt < 3 && !cut; ++attempt) {
                d.DoubleClickRow(0);
                ASSERT_TRUE(WaitPlaying(d));
                ASSERT_TRUE(PumpUntil([&] { return p->GetPosition() >= 300; }));
                if (p->GetPosition() > 1500 || PlayingFile(d) != "a.mp4") continue;
                ASSERT_TRUE(CutWhileOpen(dir + "\\a.mp4"));
                cut = true;
            }
            ASSERT_TRUE(cut) << "never cut within its first 1.5 s";
            if (c.pulled) {
                ASSERT_TRUE(MoveFileA(dir.c_str(), pulled.c_str())) << GetLastError();
            }
            ASSERT_TRUE(PumpUntil([&] { return boxes.count() > 0; }))
                << "at " << p->GetPosition() << " of " << PlayingFile(d);
            EXPECT_EQ(boxes.boxes()[0].text, StringOf(c.box));
            EXPECT_EQ(RowFiles(d), c.rows);
            if (c.pulled) {
                Pump(500);
                ExpectStopped(d, "after the card went");
                EXPECT_EQ(d.dlg->GetCurItem(), 0) << "the list moved on";
                ASSERT_TRUE(MoveFileA(pulled.c_str(), dir.c_str())) << GetLastError();
                d.DoubleClickRow(1);
                EXPECT_TRUE(PumpUntil([&] { return PlayingFile(d) == "b.mp4" && WaitPlaying(d); }));
            } else {
                EXPECT_TRUE(PumpUntil([&] { return PlayingFile(d) == "b.mp4" && WaitPlaying(d); }))
                    << "stays at " << PlayingFile(d);
            }
            EXPECT_EQ(boxes.count(), 1);
            d.dlg->Close();
        }
        AfxSetMessageBoxHook(nullptr);
        MoveFileA(pulled.c_str(), dir.c_str());
    }
}

namespace {

// What the file system answers for the clips of one folder once a fault is
// armed: every open and query of a path in it fails with one error, as a
// network share that drops answers; or the folder stays and its files are
// not found while the volume answers another serial, as another card put in
// under the same drive letter answers. Armed at once, or by the engine's
// first open of a clip there (the share drops just as the engine opens it).
struct FileFault {
    std::string folder;
    DWORD error = 0;
    bool folderToo = false;  // the folder itself answers the error as well
    bool otherCard = false;
    std::atomic<bool> armed{false};
    std::atomic<bool> armAtEngineOpen{false};
};
FileFault g_fault;

bool InFaultyFolder(const std::string& path) {
    const std::string& f = g_fault.folder;
    if (f.empty() || path.size() < f.size() || _strnicmp(path.c_str(), f.c_str(), f.size()) != 0)
        return false;
    return path.size() == f.size() ? g_fault.folderToo : path[f.size()] == '\\';
}

bool Faulted(const std::string& path) { return g_fault.armed && InFaultyFolder(path); }

std::string Narrow(LPCWSTR w) {
    std::string s;
    for (; w && *w; ++w) s += char(*w);
    return s;
}

typedef HANDLE(WINAPI* PFN_CREATEA)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                    HANDLE);
typedef HANDLE(WINAPI* PFN_CREATEW)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                    HANDLE);
typedef DWORD(WINAPI* PFN_ATTRIBUTES)(LPCSTR);
typedef BOOL(WINAPI* PFN_VOLUME)(LPCSTR, LPSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPSTR, DWORD);
void* g_realCreateA = nullptr;
void* g_realCreateW = nullptr;
void* g_realAttributes = nullptr;
void* g_realVolume = nullptr;

HANDLE WINAPI FaultyCreateA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                            DWORD disposition, DWORD flags, HANDLE tmpl) {
    if (name && Faulted(name)) {
        SetLastError(g_fault.error);
        return INVALID_HANDLE_VALUE;
    }
    return reinterpret_cast<PFN_CREATEA>(g_realCreateA)(name, access, share, sa, disposition, flags,
                                                        tmpl);
}

HANDLE WINAPI FaultyCreateW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                            DWORD disposition, DWORD flags, HANDLE tmpl) {
    const std::string path = Narrow(name);
    if (g_fault.armAtEngineOpen && InFaultyFolder(path)) {
        g_fault.armAtEngineOpen = false;
        g_fault.armed = true;
    }
    if (Faulted(path)) {
        SetLastError(g_fault.error);
        return INVALID_HANDLE_VALUE;
    }
    return reinterpret_cast<PFN_CREATEW>(g_realCreateW)(name, access, share, sa, disposition, flags,
                                                        tmpl);
}

DWORD WINAPI FaultyAttributes(LPCSTR name) {
    if (name && Faulted(name)) {
        SetLastError(g_fault.error);
        return INVALID_FILE_ATTRIBUTES;
    }
    return reinterpret_cast<PFN_ATTRIBUTES>(g_realAttributes)(name);
}

BOOL WINAPI FaultyVolume(LPCSTR root, LPSTR label, DWORD n, LPDWORD serial, LPDWORD length,
                         LPDWORD flags, LPSTR fs, DWORD fsn) {
    const BOOL ok =
        reinterpret_cast<PFN_VOLUME>(g_realVolume)(root, label, n, serial, length, flags, fs, fsn);
    if (ok && serial && g_fault.armed && g_fault.otherCard && root &&
        _strnicmp(root, g_fault.folder.c_str(), 3) == 0)
        *serial ^= 0x5EED5EEDu;
    return ok;
}

uitest::detail::ImportHook g_fileHooks[] = {
    {"kernel32.dll", "CreateFileA", reinterpret_cast<void*>(FaultyCreateA), &g_realCreateA},
    {"kernel32.dll", "CreateFileW", reinterpret_cast<void*>(FaultyCreateW), &g_realCreateW},
    {"kernel32.dll", "GetFileAttributesA", reinterpret_cast<void*>(FaultyAttributes),
     &g_realAttributes},
    {"kernel32.dll", "GetVolumeInformationA", reinterpret_cast<void*>(FaultyVolume), &g_realVolume},
};

// The tables stay patched for the rest of the process; unarmed, the hooks
// pass every call on.
bool FileFaultsHooked() {
    static const int patched = uitest::detail::PatchImports(g_fileHooks, 4, false);
    return patched >= 4;
}

// Disarms the fault however the test ends.
struct FaultLifted {
    ~FaultLifted() {
        g_fault.armed = false;
        g_fault.armAtEngineOpen = false;
    }
};

}  // namespace

// A clip of the list plays and the next one fails on its card: only a file
// that is "not found" in its folder, with the card the list was built from
// in place, leaves the list. A network share that drops (whatever its error
// says), another card under the same drive letter, any error not known to
// mean "deleted", stop the list at that clip with one "open failed" and keep
// every row, whether the share drops before the clip is opened or while the
// engine opens it; the list plays again once the fault is gone.
TEST(MainDialogPlay, ACardOutOfReachStopsTheListAndKeepsItsRows) {
    ASSERT_TRUE(FileFaultsHooked());
    const struct {
        const char* name;
        DWORD error;
        bool folderToo, otherCard, atEngineOpen;
        UINT box;
        int boxes;
        std::vector<std::string> rows;
    } cases[] = {
        {"the share's name gone",
         ERROR_BAD_NET_NAME,
         true,
         false,
         false,
         IDS_OPEN_FAILED,
         1,
         {"a.mp4", "b.mp4", "c.mp4"}},
        {"the share's connection gone",
         ERROR_NETNAME_DELETED,
         true,
         false,
         false,
         IDS_OPEN_FAILED,
         1,
         {"a.mp4", "b.mp4", "c.mp4"}},
        {"an unexpected network error",
         ERROR_UNEXP_NET_ERR,
         true,
         false,
         false,
         IDS_OPEN_FAILED,
         1,
         {"a.mp4", "b.mp4", "c.mp4"}},
        {"the share timing out",
         ERROR_SEM_TIMEOUT,
         true,
         false,
         false,
         IDS_OPEN_FAILED,
         1,
         {"a.mp4", "b.mp4", "c.mp4"}},
        {"the share dropping as the engine opens the clip",
         ERROR_NETNAME_DELETED,
         true,
         false,
         true,
         IDS_OPEN_FAILED,
         1,
         {"a.mp4", "b.mp4", "c.mp4"}},
        {"access refused",
         ERROR_ACCESS_DENIED,
         false,
         false,
         false,
         IDS_OPEN_FAILED,
         1,
         {"a.mp4", "b.mp4", "c.mp4"}},
        {"another card under the same letter",
         ERROR_FILE_NOT_FOUND,
         false,
         true,
         false,
         IDS_OPEN_FAILED,
         1,
         {"a.mp4", "b.mp4", "c.mp4"}},
        // The contrast: the same answers from the card the list was built
        // from are files deleted with the card in, each reported and gone.
        {"every file deleted, the card in",
         ERROR_FILE_NOT_FOUND,
         false,
         false,
         false,
         IDS_DAMAGED_FILE,
         3,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir =
            MakeFolder("outofreach", {{"a.mp4", "INFINITE/INFI_20240315_093008.mp4", 1},
                                      {"b.mp4", "INFINITE/INFI_20240315_093008.mp4", 2},
                                      {"c.mp4", "INFINITE/INFI_20240315_093008.mp4", 3}});
        FaultLifted lifted;
        g_fault.folder = dir;
        g_fault.error = c.error;
        g_fault.folderToo = c.folderToo;
        g_fault.otherCard = c.otherCard;
        uitest::MessageBoxCatcher boxes;
        AfxSetMessageBoxHook(&uitest::AnswerMessageBox);
        {
            Dialog d;
            d.dlg->ChooseFolder(dir.c_str());
            ASSERT_EQ(d.Rows().size(), 3u);
            ASSERT_TRUE(PlaysRow(d, 0, "a.mp4"));
            if (c.atEngineOpen)
                g_fault.armAtEngineOpen = true;
            else
                g_fault.armed = true;
            d.Command(IDC_NEXT);
            EXPECT_TRUE(PumpUntil([&] {
                return boxes.count() >= c.boxes &&
                       d.dlg->GetPlayer()->GetState() == CTRL_STATE_CLOSED;
            })) << boxes.count()
                << " boxes, state " << d.dlg->GetPlayer()->GetState();
            Pump(500);  // a further box, or a further row gone, would come meanwhile
            EXPECT_EQ(boxes.count(), c.boxes);
            for (const auto& b : boxes.boxes()) EXPECT_EQ(b.text, StringOf(c.box));
            EXPECT_EQ(RowFiles(d), c.rows);
            ExpectStopped(d, "after the failure");
            g_fault.armed = false;
            if (!c.rows.empty()) {
                EXPECT_EQ(d.dlg->GetCurItem(), 1) << "the row that could not open";
                d.DoubleClickRow(2);
                EXPECT_TRUE(PumpUntil([&] { return PlayingFile(d) == "c.mp4" && WaitPlaying(d); }))
                    << "with the fault gone";
            }
            EXPECT_EQ(boxes.count(), c.boxes);
            d.dlg->Close();
        }
        AfxSetMessageBoxHook(nullptr);
    }
}

// A folder chosen while a clip of the list plays, without clips or with
// others: the clip plays on to its end, and then stops there closed, with
// the play face, the time of no clip and the thumb at the start; neither
// Space nor the play button starts it again, nor does any row begin.
TEST(MainDialogPlay, AFolderChosenWhileAClipPlaysEndsItClosed) {
    const struct {
        const char* name;
        std::vector<ClipFile> clips;
    } cases[] = {
        {"a folder without clips", {}},
        {"a folder of other clips", {{"x.mp4", "INFINITE/INFI_20240315_093004.mp4", 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir =
            MakeFolder("playing", {{"a.mp4", "INFINITE/INFI_20240315_093008.mp4", 1}});
        const std::string other = MakeFolder("chosen", c.clips);
        Dialog d;
        d.dlg->ChooseFolder(dir.c_str());
        d.DoubleClickRow(0);
        ASSERT_TRUE(WaitPlaying(d));
        CPlayerCtrl* p = d.dlg->GetPlayer();
        d.dlg->ChooseFolder(other.c_str());
        EXPECT_EQ(d.Rows().size(), c.clips.size());
        // It plays on.
        const int at = p->GetPosition();
        EXPECT_TRUE(PumpUntil([&] { return p->GetPosition() >= at + 500; }));
        EXPECT_EQ(d.dlg->GetPlayFace(), UINT(IDB_PAUSE));
        ASSERT_TRUE(PumpUntil([&] { return p->GetState() == CTRL_STATE_CLOSED; }))
            << "state " << p->GetState() << " at " << p->GetPosition();
        Pump(500);
        ExpectStopped(d, "at its end");
        d.Key(VK_SPACE);
        d.Command(IDC_PLAY_PAUSE);
        Pump(500);
        ExpectStopped(d, "after Space and play");
        EXPECT_EQ(d.Rows().size(), c.clips.size());
        d.dlg->Close();
    }
}

// A clip opened by hand from one card while the list reads another: a format
// of the list's card builds the list again and leaves the clip playing; a
// format of the clip's card stops it, and its row goes.
TEST(MainDialogPlay, AFormatOfTheCardOfAClipOpenedByHandStopsIt) {
    const std::string dir =
        MakeFolder("byhand", {{"a.mp4", "INFINITE/INFI_20240315_093008.mp4", 1}});
    const std::string clip = uitest::WinePath(kCard + "/INFINITE/INFI_20240315_093004.mp4");
    const char listDrive = char(toupper(static_cast<unsigned char>(dir[0])));
    const char clipDrive = char(tolower(static_cast<unsigned char>(clip[0])));
    ASSERT_NE(listDrive, toupper(clipDrive)) << dir << " and " << clip;
    const struct {
        const char* name;
        char drive;
        bool stops;
        std::vector<std::string> rows;
    } cases[] = {
        {"the list's card", listDrive, false, {"a.mp4"}},
        {"the clip's card", clipDrive, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog d;
        d.dlg->ChooseFolder(dir.c_str());
        d.dlg->OpenSingleFile(clip.c_str());
        ASSERT_TRUE(WaitPlaying(d));
        ASSERT_EQ(d.RowPaths(), std::vector<std::string>{clip});
        d.dlg->OnCardFormatted(c.drive);
        if (c.stops) {
            ExpectStopped(d, "its card formatted");
        } else {
            EXPECT_NE(d.dlg->GetPlayer()->GetState(), CTRL_STATE_CLOSED);
        }
        EXPECT_EQ(RowFiles(d), c.rows);
        d.dlg->Close();
    }
}
