// The main dialog in a real window: its start-up state, the graph cursor and
// the speedometer read back as pixels, the speed, volume and sound
// commands, the keys, the detail dialog's place, the play list built from a
// folder, and the one close sequence.
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ThemeClass/controls/ThemeButton.h"
#include "tests/win32/app/app_quorvel_dialog_test.h"
#include "tests/win32/app/app_modal_script.h"
#include "tests/win32/html_fake.h"

using maindlg::Dialog;
using maindlg::Pump;

namespace {

// Client places of the instruments.
const int kGraphX = 14, kGraphY = 602, kDialX = 685, kDialY = 520;

bool IsRed(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; }
bool IsWhite(COLORREF c) { return GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240; }

// Red pixels within one pixel of a dial point.
int RedAround(const uitest::Picture& p, int x, int y) {
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) n += IsRed(p.At(kDialX + x + dx, kDialY + y + dy)) ? 1 : 0;
    return n;
}

int WhiteIn(const uitest::Picture& p, RECT r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += IsWhite(p.At(x, y)) ? 1 : 0;
    return n;
}

}  // namespace

TEST(MainDialog, StartUp) {
    Dialog d;
    ASSERT_TRUE(d.dlg->GetSafeHwnd());
    RECT r;
    GetWindowRect(d.hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 897);
    EXPECT_EQ(r.bottom - r.top, 720);
    char title[64] = {};
    GetWindowTextA(d.hwnd(), title, sizeof title);
    EXPECT_STREQ(title, "Trellmar");
    CThemeListCtrl* list = d.dlg->GetPlayList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetColumnWidth(0), 218);
    EXPECT_EQ(list->GetItemCount(), 0);  // the test's drive has no RIVAVEZU folder
    CThemeSlider* volume = d.dlg->GetVolumeSlider();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetPos(), 100);
    ASSERT_NE(d.dlg->GetPlayer(), nullptr);
    EXPECT_EQ(d.dlg->GetPlayer()->GetVolume(), 0xFFFFFFFFu);
    EXPECT_EQ(d.dlg->GetPlayer()->GetState(), CTRL_STATE_CLOSED);
    EXPECT_EQ(d.dlg->GetPlayFace(), UINT(IDB_PLAY));
    EXPECT_EQ(d.dlg->GetSpeed(), 100);
    EXPECT_FALSE(d.dlg->GetDetailDialog().IsWindowVisible());
    EXPECT_FALSE(d.dlg->GetMapDialog().IsWindowVisible());
    // Captions from the string table.
    CThemeButton* detail = d.Control<CThemeButton>(IDC_DETAIL);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(std::string(detail->GetText()), "상세");
}

TEST(MainDialog, GraphCursorAndSpeedometer) {
    Dialog d;
    struct Case {
        const char* name;
        float kmh;
        POINT tip, notTip;
        const char* text;
    };
    const Case cases[] = {
        {"no clip: rest", 0.0f, {39, 103}, {76, 35}, "  0"},
        {"100 km/h", 100.0f, {76, 35}, {39, 103}, "100"},
    };
    int restText = -1;
    for (const Case& c : cases) {
        d.dlg->ShowSpeed(c.kmh);
        Pump(120);
        const uitest::Picture p = uitest::CaptureClient(d.hwnd());
        ASSERT_FALSE(p.empty());
        if (c.kmh == 0.0f) p.SaveBmp((std::string(DC_BINARY_DIR) + "/maindlg_rest.bmp").c_str());
        // The cursor stands at x = 42 of the graph: white, 3 pixels wide.
        for (int y : {kGraphY + 10, kGraphY + 38, kGraphY + 88}) {
            EXPECT_TRUE(IsWhite(p.At(kGraphX + 42, y))) << c.name << " cursor row " << y;
            EXPECT_FALSE(IsWhite(p.At(kGraphX + 46, y))) << c.name << " right of the cursor";
        }
        EXPECT_GT(RedAround(p, c.tip.x, c.tip.y), 0) << c.name;
        EXPECT_EQ(RedAround(p, c.notTip.x, c.notTip.y), 0) << c.name;
        const int text = WhiteIn(p, RECT{kDialX + 74, kDialY + 110, kDialX + 110, kDialY + 130});
        EXPECT_GT(text, 0) << c.name;
        if (restText < 0) {
            restText = text;
        } else {
            EXPECT_NE(text, restText) << c.name << ": the number changed";
        }
        // The detail dialog's speed label follows when it has one.
        if (CThemeStatic* s = d.dlg->GetDetailDialog().m_pValueSpeed) {
            EXPECT_EQ(std::string(s->GetText()), c.text);
        }
    }
}

TEST(MainDialog, SpeedButtons) {
    Dialog d;
    struct Press {
        UINT button;
        int speed;
        const char* label;
    };
    const Press presses[] = {
        {IDC_FASTER, 150, "1.5x"}, {IDC_FASTER, 200, "2x"},   {IDC_FASTER, 200, "2x"},
        {IDC_FASTER, 200, "2x"},   {IDC_SLOWER, 150, "1.5x"}, {IDC_SLOWER, 100, "1x"},
        {IDC_SLOWER, 50, "0.5x"},  {IDC_SLOWER, 50, "0.5x"},
    };
    for (const Press& p : presses) {
        d.Command(p.button);
        EXPECT_EQ(d.dlg->GetSpeed(), p.speed);
        EXPECT_EQ(d.Text(IDC_SPEED_LABEL), p.label);
    }
}

TEST(MainDialog, KeysAndVolume) {
    Dialog d;
    CThemeSlider* volume = d.dlg->GetVolumeSlider();
    ASSERT_NE(volume, nullptr);
    struct Case {
        const char* name;
        int start;
        WORD key;
        int expected;
    };
    const Case cases[] = {
        {"Up at 95", 95, VK_UP, 100},
        {"Down at 5", 5, VK_DOWN, 0},
        {"Up at 40", 40, VK_UP, 50},
        {"Down at 100", 100, VK_DOWN, 90},
    };
    for (const Case& c : cases) {
        volume->SetPos(c.start);
        d.Key(c.key);
        Pump(80);
        EXPECT_EQ(volume->GetPos(), c.expected) << c.name;
        EXPECT_EQ(d.dlg->GetPlayer()->GetVolume(),
                  (uint32_t(c.expected * 65535 / 100) << 16) | uint32_t(c.expected * 65535 / 100))
            << c.name;
    }
    // Enter and Escape do not end the dialog.
    for (WORD key : {WORD(VK_RETURN), WORD(VK_ESCAPE)}) {
        d.Key(key);
        Pump(100);
        EXPECT_TRUE(IsWindowVisible(d.hwnd())) << key;
        EXPECT_FALSE(d.dlg->IsClosed()) << key;
    }
}

// The speaker and the sound agree. A click mutes or brings the sound back
// at the volume slider's place; a volume chosen while muted (the slider,
// Up, Down) is one to be heard: the sound comes back at it and the speaker
// shows it on.
TEST(MainDialog, SoundSwitch) {
    Dialog d;
    CThemeSlider* volume = d.dlg->GetVolumeSlider();
    ASSERT_NE(volume, nullptr);
    volume->SetPos(50);
    enum Act { kClick, kSlider60, kUp, kDown };
    struct Step {
        const char* name;
        Act act;
        int level;  // percent
        UINT face;
    };
    const Step steps[] = {
        {"mute", kClick, 0, IDB_SOUND_OFF},
        {"the slider while muted", kSlider60, 60, IDB_SOUND_ON},
        {"mute again", kClick, 0, IDB_SOUND_OFF},
        {"Up while muted", kUp, 70, IDB_SOUND_ON},
        {"mute again", kClick, 0, IDB_SOUND_OFF},
        {"Down while muted", kDown, 60, IDB_SOUND_ON},
        {"Down with the sound on", kDown, 50, IDB_SOUND_ON},
        {"mute again", kClick, 0, IDB_SOUND_OFF},
        {"sound on at the slider", kClick, 50, IDB_SOUND_ON},
    };
    for (const Step& s : steps) {
        Pump(GetDoubleClickTime() + 50);  // each click a click of its own
        switch (s.act) {
            case kClick: d.Click(IDC_SOUND); break;
            case kSlider60:
                volume->SetPos(60);
                volume->NotifyParent(60, kSkinPosChanging);
                Pump(30);
                break;
            case kUp: d.Key(VK_UP); break;
            case kDown: d.Key(VK_DOWN); break;
        }
        const uint32_t level = uint32_t(s.level * 65535 / 100);
        EXPECT_EQ(d.dlg->GetPlayer()->GetVolume(), level << 16 | level) << s.name;
        EXPECT_EQ(d.dlg->GetSoundFace(), s.face) << s.name;
        EXPECT_EQ(d.dlg->IsSoundOn(), s.face == IDB_SOUND_ON) << s.name;
    }
}

TEST(MainDialog, DetailPlacementAndHitTest) {
    Dialog d;
    ::SetWindowPos(d.hwnd(), nullptr, 37, 21, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Pump(30);
    EXPECT_NE(SendMessageA(d.hwnd(), WM_NCHITTEST, 0, MAKELPARAM(37 + 450, 21 + 300)), HTNOWHERE);
    d.Click(IDC_DETAIL);
    CDlgDetail& detail = d.dlg->GetDetailDialog();
    ASSERT_TRUE(detail.IsWindowVisible());
    RECT main, r;
    GetWindowRect(d.hwnd(), &main);
    GetWindowRect(detail.m_hWnd, &r);
    EXPECT_EQ(r.left - main.left, 661);
    EXPECT_EQ(r.top - main.top, 354);
    // While it is visible the main dialog's body is neither clicked nor dragged.
    EXPECT_EQ(SendMessageA(d.hwnd(), WM_NCHITTEST, 0, MAKELPARAM(37 + 450, 21 + 300)), HTNOWHERE);
    detail.ShowWindow(SW_HIDE);
}

TEST(MainDialog, PlayListFromAFolder) {
    const std::string dir = maindlg::TempFolder("list");
    struct File {
        const char* name;
        size_t size;
        SYSTEMTIME utc;
        const char* row;  // nullptr: not listed
    };
    const File files[] = {
        {"\\A.mp4", 1024, maindlg::Utc(2024, 1, 1, 0, 0, 0), nullptr},
        {"\\B.mp4", 1025, maindlg::Utc(2011, 12, 31, 20, 30, 0), "2012/01/01 - 05:30:00"},
        {"\\INFINITE\\INFI_1.mp4", 2000, maindlg::Utc(2012, 2, 28, 16, 0, 0),
         "2012/02/29 - 01:00:00"},
        {"\\INFINITE\\other.mp4", 2000, maindlg::Utc(2012, 2, 28, 16, 0, 0), nullptr},
        {"\\EVENT\\EVT_1.mp4", 2000, maindlg::Utc(2013, 2, 28, 16, 0, 0), "2013/03/01 - 01:00:00"},
        {"\\EVENT\\EVT_2.mp4", 2000, maindlg::Utc(2050, 5, 5, 0, 0, 0), "0000/05/05 - 09:00:00"},
    };
    for (const File& f : files)
        ASSERT_TRUE(maindlg::WriteClip(dir + f.name, f.size, f.utc)) << f.name;
    Dialog d;
    d.dlg->ChooseFolder(dir.c_str());
    Pump(50);
    std::vector<std::string> rows = d.Rows();
    std::vector<std::string> expected;
    for (const File& f : files)
        if (f.row) expected.push_back(f.row);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(d.dlg->GetCurItem(), -1);
    // Each row's item data names the record whose date it shows.
    CThemeListCtrl* l = d.dlg->GetPlayList();
    for (int i = 0; i < l->GetItemCount(); ++i)
        EXPECT_EQ(d.dlg->GetEntry(int(l->GetItemData(i))).strDateText, rows[size_t(i)]);
    // A folder without clips empties the list.
    d.dlg->ChooseFolder((dir + "\\EVENT\\nowhere").c_str());
    EXPECT_TRUE(d.Rows().empty());
}

// The date text of a file written at a UTC time: nine hours on.
std::string ShownDate(SYSTEMTIME utc) {
    FILETIME ft;
    SystemTimeToFileTime(&utc, &ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    t.QuadPart += 9ull * 3600 * 10000000;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    SYSTEMTIME s;
    FileTimeToSystemTime(&ft, &s);
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d - %02d:%02d:%02d", s.wYear, s.wMonth, s.wDay,
                  s.wHour, s.wMinute, s.wSecond);
    return text;
}

// A card whose recorder looped past 2048 clips: 2,100 INFINITE clips, one a
// minute, and an EVENT clip after them, the newest. Every clip is listed,
// in the order of its time, the EVENT clip last.
TEST(MainDialog, PlayListHoldsEveryClip) {
    const std::string dir = maindlg::TempFolder("cap");
    const int kInfinite = 2100;
    std::vector<std::string> paths, rows;
    for (int i = 0; i <= kInfinite; ++i) {
        char name[64];
        if (i < kInfinite)
            std::snprintf(name, sizeof name, "\\INFINITE\\INFI_%04d.mp4", i);
        else
            std::snprintf(name, sizeof name, "\\EVENT\\EVT_0001.mp4");
        const SYSTEMTIME utc = maindlg::Utc(2024, 3, 15 + i / 1440, i / 60 % 24, i % 60, 0);
        ASSERT_TRUE(maindlg::WriteClip(dir + name, 1025, utc)) << name;
        paths.push_back(dir + name);
        rows.push_back(ShownDate(utc));
    }
    Dialog d;
    d.dlg->ChooseFolder(dir.c_str());
    EXPECT_EQ(d.dlg->GetEntryCount(), kInfinite + 1);
    const std::vector<std::string> shown = d.Rows(), shownPaths = d.RowPaths();
    ASSERT_EQ(shown.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(shown[i], rows[i]) << "row " << i;
        ASSERT_EQ(shownPaths[i], paths[i]) << "row " << i;
    }
    // The column and the vertical bar fit side by side: no horizontal bar
    // takes a row.
    HWND list = d.dlg->GetPlayList()->GetSafeHwnd();
    uitest::PumpFor(200);
    const LONG style = GetWindowLongA(list, GWL_STYLE);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_FALSE(style & WS_HSCROLL) << "a horizontal scroll bar";
    SCROLLINFO si = {sizeof si, SIF_ALL};
    if (GetScrollInfo(list, SB_HORZ, &si)) {
        EXPECT_LE(si.nMax - si.nMin + 1, int(si.nPage)) << si.nMax;
    }
}

TEST(MainDialog, CloseRunsOnceWhicheverRoad) {
    struct Case {
        const char* name;
        void (*close)(Dialog&);
    };
    const Case cases[] = {
        {"X button", [](Dialog& d) { d.Click(IDC_CLOSE); }},
        {"WM_CLOSE", [](Dialog& d) { PostMessageA(d.hwnd(), WM_CLOSE, 0, 0); }},
        {"Alt+F4", [](Dialog& d) { PostMessageA(d.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Case& c : cases) {
        Dialog d;
        ASSERT_NE(CPlayerCtrl::GetInstance(), nullptr);
        c.close(d);
        Pump(150);
        EXPECT_TRUE(d.dlg->IsClosed()) << c.name;
        EXPECT_EQ(d.dlg->GetPlayer(), nullptr) << c.name;
        // A second close does nothing more.
        d.dlg->Close();
        Pump(20);
    }
}

namespace {

// The message boxes the program showed, answered OK.
std::vector<std::string>* g_boxes = nullptr;
int RecordBox(HWND, LPCTSTR text, LPCTSTR, UINT) {
    if (g_boxes) g_boxes->push_back(text ? text : "");
    return IDOK;
}
struct BoxRecorder {
    std::vector<std::string> texts;
    AFX_MSGBOX_HOOK old;
    BoxRecorder() : old(AfxSetMessageBoxHook(&RecordBox)) { g_boxes = &texts; }
    ~BoxRecorder() {
        AfxSetMessageBoxHook(old);
        g_boxes = nullptr;
    }
};

struct FoundBrowser {
    HWND owner, hwnd;
};
BOOL CALLBACK MatchBrowser(HWND h, LPARAM lp) {
    auto* f = reinterpret_cast<FoundBrowser*>(lp);
    char cls[16] = {};
    GetClassNameA(h, cls, sizeof cls);
    if (std::string(cls) == "#32770" && GetWindow(h, GW_OWNER) == f->owner && IsWindowVisible(h)) {
        f->hwnd = h;
        return FALSE;
    }
    return TRUE;
}

// The shell's folder browser this thread shows, once it stands.
HWND FindBrowser(HWND owner) {
    FoundBrowser f = {owner, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &MatchBrowser, reinterpret_cast<LPARAM>(&f));
    return f.hwnd;
}

// The text of the folder tree's selected item in the browser.
std::string BrowserSelection(HWND browser) {
    HWND tree = FindWindowExA(browser, nullptr, "SysTreeView32", nullptr);
    if (!tree) return "<no tree>";
    char text[MAX_PATH] = {};
    TVITEMA item = {};
    item.mask = TVIF_TEXT;
    item.hItem = TreeView_GetSelection(tree);
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (!item.hItem || !SendMessageA(tree, TVM_GETITEMA, 0, LPARAM(&item))) return "<none>";
    return text;
}

}  // namespace

// MAP shows the map in front and asks its page for the focus.
TEST(MainDialog, MapShowsInFrontAndMinimiseIconises) {
    htmltest::UseFakeBrowser fake;
    Dialog d;
    // The page is asked for once the connection has answered.
    ASSERT_TRUE(maindlg::PumpUntil([] { return !htmltest::Log().urls.empty(); }, 5000));
    htmltest::Log().scripts.clear();
    d.Click(IDC_MAP);
    CDlgGoogle& map = d.dlg->GetMapDialog();
    EXPECT_TRUE(maindlg::PumpUntil([&] { return map.IsWindowVisible() != FALSE; }, 3000));
    EXPECT_EQ(map.GetSafeHwnd(), GetForegroundWindow());
    EXPECT_EQ(std::vector<std::string>{"setFocus()"}, htmltest::Log().scripts);
    map.ShowWindow(SW_HIDE);
    Pump(50);
    EXPECT_FALSE(IsIconic(d.hwnd()));
    d.Click(IDC_MINIMIZE);
    EXPECT_TRUE(maindlg::PumpUntil([&] { return IsIconic(d.hwnd()) != FALSE; }, 3000));
}

// FOLDER runs the shell's folder browser open on the current folder, with
// the program's title; OK takes the folder chosen in it and lists its clips
// anew, Cancel changes nothing.
TEST(MainDialog, FolderBrowserChoosesOrChangesNothing) {
    const std::string folder = maindlg::TempFolder("browse");
    ASSERT_TRUE(maindlg::WriteClip(folder + "\\c1.mp4", 2000, maindlg::Utc(2020, 1, 1, 0, 0, 0)));
    struct Case {
        const char* name;
        UINT answer;
        size_t rows;
    };
    const Case cases[] = {{"OK", IDOK, 2}, {"Cancel", IDCANCEL, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA((folder + "\\c2.mp4").c_str());
        Dialog d;
        d.dlg->ChooseFolder(folder.c_str());
        ASSERT_EQ(1u, d.Rows().size());
        // A clip arrives after the list was made: only a new listing shows it.
        ASSERT_TRUE(
            maindlg::WriteClip(folder + "\\c2.mp4", 2000, maindlg::Utc(2020, 1, 2, 0, 0, 0)));
        // One browse answered `answer` once it shows a selected folder, or
        // Cancel when none shows within two seconds (Wine's browser now and
        // then misses a folder made just before it opened).
        std::string opened, title;
        auto browse = [&](UINT answer) {
            HWND browser = nullptr;
            opened.clear();
            DWORD shown = 0;
            apptest::ModalScript script(8000);
            script
                .Then("browser shown",
                      [&] {
                          browser = FindBrowser(d.hwnd());
                          shown = GetTickCount();
                          return browser != nullptr;
                      })
                .Then("a folder selected",
                      [&] {
                          return BrowserSelection(browser).rfind("maindlg_", 0) == 0 ||
                                 GetTickCount() - shown > 2000;
                      })
                .Do("answer", [&] {
                    opened = BrowserSelection(browser);
                    char t[256] = {};
                    for (HWND h = GetWindow(browser, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
                        GetWindowTextA(h, t, sizeof t);
                        if (std::string(t) == apptest::Text(IDS_SELECT_FOLDER)) title = t;
                    }
                    const bool selected = opened.rfind("maindlg_", 0) == 0;
                    apptest::PostClick(CWnd::FromHandle(browser), selected ? answer : IDCANCEL);
                });
            script.OnTimeout([&] {
                if (browser) PostMessageA(browser, WM_COMMAND, IDCANCEL, 0);
            });
            script.Start();
            apptest::PostClick(d.dlg.get(), IDC_FOLDER);
            EXPECT_TRUE(maindlg::PumpUntil([&] { return script.finished(); }, 10000))
                << script.stuck();
            Pump(100);
        };
        browse(c.answer);
        if (opened.rfind("maindlg_", 0) != 0) {
            EXPECT_EQ(1u, d.Rows().size()) << "a cancelled browse lists nothing anew";
            browse(c.answer);
        }
        EXPECT_EQ("maindlg_browse", opened) << "opened on the current folder";
        EXPECT_EQ(apptest::Text(IDS_SELECT_FOLDER), title);
        EXPECT_STREQ(folder.c_str(), d.dlg->GetFolder());
        EXPECT_EQ(c.rows, d.Rows().size());
        EXPECT_EQ(-1, d.dlg->GetCurItem());
    }
}

// The two boxes of the open roads: a chosen file too short to be a clip
// (nothing opens), and a clip the controller refuses to open, after which
// the thumb stands at the start with the time of no clip (a clip before it
// may have left it at its end).
TEST(MainDialog, ShortFileAndFailedOpenShowTheirBoxes) {
    const std::string dir = maindlg::TempFolder("boxes");
    ASSERT_TRUE(maindlg::WriteClip(dir + "\\short.mp4", 1023, maindlg::Utc(2020, 1, 1, 0, 0, 0)));
    struct Case {
        const char* name;
        void (*act)(Dialog&, const std::string&);
        UINT text;
        bool opened;  // the open was tried
    };
    const Case cases[] = {
        {"short file chosen",
         [](Dialog& d, const std::string& dir) {
             d.dlg->OpenSingleFile((dir + "\\short.mp4").c_str());
         },
         IDS_CANNOT_PLAY, false},
        {"a path the controller refuses",
         [](Dialog& d, const std::string& dir) {
             d.dlg->OpenAndPlay((dir + "\\" + std::string(400, 'a') + ".mp4").c_str());
         },
         IDS_OPEN_FAILED, true},
    };
    for (const Case& c : cases) {
        BoxRecorder boxes;
        Dialog d;
        CThemeSlider* seek = d.dlg->GetSeekSlider();
        ASSERT_NE(seek, nullptr);
        seek->SetRange(0, 3072);
        seek->SetPos(3072);
        c.act(d, dir);
        Pump(100);
        ASSERT_EQ(1u, boxes.texts.size()) << c.name;
        EXPECT_EQ(apptest::Text(c.text), boxes.texts[0]) << c.name;
        EXPECT_EQ(CTRL_STATE_CLOSED, d.dlg->GetPlayer()->GetState()) << c.name << ": nothing plays";
        EXPECT_EQ(UINT(IDB_PLAY), d.dlg->GetPlayFace()) << c.name;
        if (c.opened) {
            EXPECT_EQ(0, seek->GetPos()) << c.name;
            EXPECT_EQ("00:00/00:00", d.Text(IDC_TIME_LABEL)) << c.name;
            CRect thumb;
            seek->GetThumb()->GetWindowRect(&thumb);
            seek->ScreenToClient(&thumb);
            EXPECT_EQ(0, thumb.left) << c.name;
        }
    }
}

TEST(MainDialog, AClipOpenedPutsTheThumbAtItsStart) {
    // The next clip of a list opens while the slider still stands near the
    // end of the last one: the thumb goes to the start, not to the old
    // position measured against the new clip's length.
    Dialog d;
    CThemeSlider* seek = d.dlg->GetSeekSlider();
    ASSERT_NE(seek, nullptr);
    seek->SetRange(0, 3072);
    seek->SetPos(3000);
    ASSERT_NE(seek->GetThumb(), nullptr);
    SendMessageA(d.hwnd(), WM_PLAYER_OPENED, 4096, 0);
    int lo = -1, hi = -1;
    seek->GetRange(&lo, &hi);
    EXPECT_EQ(0, lo);
    EXPECT_EQ(4096, hi);
    EXPECT_EQ(0, seek->GetPos());
    CRect thumb;
    seek->GetThumb()->GetWindowRect(&thumb);
    seek->ScreenToClient(&thumb);
    EXPECT_EQ(0, thumb.left);
}

TEST(MainDialog, PositionMovesTheSliderOnlyWhilePlayingOrPaused) {
    Dialog d;
    CThemeSlider* seek = d.dlg->GetSeekSlider();
    ASSERT_NE(seek, nullptr);
    seek->SetRange(0, 60000);
    struct Case {
        LPARAM state;
        bool moves;
    };
    const Case cases[] = {{CTRL_STATE_BUSY, false},
                          {CTRL_STATE_PLAYING, true},
                          {CTRL_STATE_PAUSED, true},
                          {CTRL_STATE_BUSY, false}};
    for (const Case& c : cases) {
        seek->SetPos(1000);
        const std::string time = d.Text(IDC_TIME_LABEL);
        SendMessageA(d.hwnd(), WM_PLAYER_POSITION, 5000, c.state);
        EXPECT_EQ(c.moves ? 5000 : 1000, seek->GetPos()) << "state " << c.state;
        if (!c.moves) {
            EXPECT_EQ(time, d.Text(IDC_TIME_LABEL)) << "state " << c.state;
        }
    }
}
