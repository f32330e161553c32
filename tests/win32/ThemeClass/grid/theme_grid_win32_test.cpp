// The grid window: its class and creation, the notifications its owner gets
// in both modes, the scroll bars and scroll codes, the wheel, and painting
// checked as colours at points of a memory DC and of the screen.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "theme_grid_scene.h"

using gridtest::GridScene;
using gridtest::HeldKeys;
using gridtest::kColWidth;
using gridtest::kRowHeight;
using gridtest::Note;

namespace {

TEST(GridWindow, CreatesItsOwnClassWithTheGridFont) {
    GridScene s;
    char cls[64] = {};
    GetClassNameA(s.grid.m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(GRID_CLASSNAME, cls);
    WNDCLASSA wc = {};
    ASSERT_TRUE(GetClassInfoA(AfxGetInstanceHandle(), GRID_CLASSNAME, &wc));
    // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK and WM_RBUTTONDBLCLK to the grid.
    // Without it, a second quick click arrives as another button-down. The notification table
    // below relies on those double-click messages.
    EXPECT_EQ(UINT(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW), wc.style);
    // The window font is the grid font: "돋움" at the font size.
    LOGFONTA lf = {};
    // WM_GETFONT hands back the font handle the window draws with. A null result would mean the
    // window had no font of its own, so the test stops there.
    HFONT hFont = reinterpret_cast<HFONT>(s.grid.SendMessage(WM_GETFONT));
    ASSERT_NE(nullptr, hFont);
    GetObjectA(hFont, sizeof lf, &lf);
    EXPECT_EQ(12, lf.lfHeight);
    // The stored logical font and the handle the window reports must agree on height. Measuring
    // and drawing then use the same size.
    EXPECT_EQ(lf.lfHeight, s.grid.GetLogFont().lfHeight);
    // A second grid reuses the registered class.
    gridtest::TestGrid second(2, 2);
    // A second Create with the same class name must succeed once the class is already registered.
    EXPECT_TRUE(second.Create(CRect(0, 0, 50, 50), s.stage.parentWnd(), 99));
    // Destroyed explicitly so the window goes away while the CWnd object that owns it still
    // exists.
    second.DestroyWindow();
}

// Text is measured in the font the window was given (the one WM_GETFONT
// hands out), heading text in that logical font made semi-bold; each with
// the margins, which the new font set.
TEST(GridWindow, MeasuresTextInTheWindowFont) {
    GridScene s;
    HFONT arial =
        CreateFontA(40, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    ASSERT_NE(nullptr, arial);
    // The FALSE lParam of WM_SETFONT asks for no immediate repaint. Only the stored font matters
    // here.
    s.grid.SendMessage(WM_SETFONT, WPARAM(arial), FALSE);
    DeleteObject(arial);  // the grid keeps a font of its own
    // The font passed in was deleted just above. A valid handle with height 40 coming back
    // therefore shows the grid built its own font from the one it was given.
    const HFONT window = reinterpret_cast<HFONT>(s.grid.SendMessage(WM_GETFONT));
    ASSERT_NE(nullptr, window);
    LOGFONTA lf = {};
    ASSERT_TRUE(GetObjectA(window, sizeof lf, &lf));
    ASSERT_EQ(40, lf.lfHeight);
    // Weight 600 is FW_SEMIBOLD. Heading text is expected to be measured in exactly this variant
    // of the window font.
    lf.lfWeight = 600;
    HFONT semiBold = CreateFontIndirectA(&lf);
    const char text[] = "Measured text";
    HDC dc = GetDC(s.grid.m_hWnd);
    SIZE plain = {}, heading = {};
    // Both extents are taken from a DC of the grid window itself, so the expected sizes use the
    // same device as MeasureText.
    HGDIOBJ old = SelectObject(dc, window);
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &plain);
    SelectObject(dc, semiBold);
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &heading);
    // The original font goes back into the DC before it is released. A font still selected into a
    // DC must not be deleted, and semiBold is deleted next.
    SelectObject(dc, old);
    ReleaseDC(s.grid.m_hWnd, dc);
    DeleteObject(semiBold);
    // The margin is added on both sides of each axis. For example, an extent of 100 x 40 with a
    // margin of 3 should measure 106 x 46.
    const int m = s.grid.Margin();
    struct Case {
        const char* name;
        BOOL header;
        SIZE want;
    };
    const Case cases[] = {{"cell text", FALSE, plain}, {"heading", TRUE, heading}};
    for (const Case& c : cases) {
        // The second argument picks the heading font (TRUE) or the plain window font (FALSE).
        const SIZE got = s.grid.MeasureText(text, c.header);
        EXPECT_EQ(c.want.cx + 2 * m, got.cx) << c.name;
        EXPECT_EQ(c.want.cy + 2 * m, got.cy) << c.name;
    }
}

// Dynamic creation through CRuntimeClass builds a grid with no window and no rows or columns. It
// must be usable straight after CreateObject.
TEST(GridWindow, MadeByItsRunTimeClassName) {
    const CRuntimeClass* rc = RUNTIME_CLASS(CThemeGrid);
    EXPECT_STREQ("CThemeGrid", rc->m_lpszClassName);
    EXPECT_TRUE(rc->IsDerivedFrom(rc));
    CObject* made = rc->CreateObject();
    ASSERT_NE(nullptr, made);
    // CreateObject returns a CObject pointer. The cast goes down through CWnd to reach the grid
    // type.
    CThemeGrid* grid = static_cast<CThemeGrid*>(static_cast<CWnd*>(made));
    EXPECT_EQ(0, grid->GetRowCount());
    EXPECT_EQ(0, grid->GetColumnCount());
    // No window was ever created, so plain delete is enough and no DestroyWindow is needed.
    delete grid;
}

TEST(GridWindow, CreationGivesEveryLineTheMeasuredDefaultSize) {
    themetest::SkinStage stage;
    gridtest::TestGrid grid(3, 2, 1, 0);
    // The height is set before the window exists. Create is expected to overwrite every row with
    // the measured default, so this 77 must not survive.
    grid.SetRowHeight(1, 77);  // replaced at creation
    ASSERT_TRUE(grid.Create(CRect(0, 0, 200, 100), stage.parentWnd(), 5));
    const int rowHeight = grid.GetDefaultRowHeight();
    // The default row height is larger than the two margins alone, so it includes the measured
    // text height.
    EXPECT_GT(rowHeight, 2 * grid.Margin());
    for (int r = 0; r < 3; ++r) EXPECT_EQ(rowHeight, grid.GetRowHeight(r)) << r;
    for (int c = 0; c < 2; ++c) EXPECT_EQ(grid.GetDefaultColumnWidth(), grid.GetColumnWidth(c));
    grid.DestroyWindow();
}

// Each case acts on a fresh 8 x 5 grid (one fixed row and column) and lists
// what the owner receives, in normal and in list-view mode.
TEST(GridWindow, NotificationTable) {
    struct Case {
        const char* name;
        // Anything prepare causes, such as the focus notifications from SetFocusCell, is cleared
        // away before the act is logged.
        std::function<void(GridScene&)> prepare;  // before the log is cleared
        std::function<void(GridScene&)> act;
        std::vector<Note> normal;
        std::vector<Note> listView;
    };
    // Shared setup for the keyboard cases, which start with the focus on cell 2,2.
    auto focus22 = [](GridScene& s) { s.grid.SetFocusCell(2, 2); };
    const std::vector<Case> cases = {
        {"click on a normal cell",
         nullptr,
         [](GridScene& s) { s.Click(2, 2); },
         {{-101, 2, 2}, {0x201, 2, 2}},
         {{-2, 2, 2}}},
        {"press on a fixed-row cell",
         nullptr,
         [](GridScene& s) { s.Click(0, 3); },
         {{-101, 1, 3}, {-108, 0, 3}, {0x201, 1, 3}},
         {{-2, 1, 3}}},
        {"double click (not editable)",
         [](GridScene& s) { s.grid.SetEditable(FALSE); },
         [](GridScene& s) {
             // Down, up, double-click, up is the order Windows delivers a real double click in.
             // The expected notes follow that order.
             const POINT p = s.Centre(2, 2);
             s.Press(p);
             s.Release(p);
             s.Send(WM_LBUTTONDBLCLK, p, MK_LBUTTON);
             s.Release(p);
         },
         {{-101, 2, 2}, {0x201, 2, 2}, {0x203, 2, 2}, {0x201, 2, 2}},
         {{-2, 2, 2}, {-3, 2, 2}, {-2, 2, 2}}},
        {"right press and release",
         nullptr,
         [](GridScene& s) {
             // A right press and release on a body cell. In normal mode the focus moves first;
             // list-view mode reports one note for the whole gesture.
             const POINT p = s.Centre(3, 1);
             s.Send(WM_RBUTTONDOWN, p, MK_RBUTTON);
             s.Send(WM_RBUTTONUP, p);
         },
         {{-101, 3, 1}, {0x204, 3, 1}, {-100, 3, 1}},
         {{-5, 3, 1}}},
        {"right double click",
         nullptr,
         [](GridScene& s) { s.Send(WM_RBUTTONDBLCLK, s.Centre(3, 1), MK_RBUTTON); },
         {},
         {{-6, 3, 1}}},
        {"arrow moves the focus",
         focus22,
         [](GridScene& s) { s.Key(VK_RIGHT); },
         {{-100, 2, 2}, {-101, 2, 3}},
         {}},
        {"Delete on an editable cell",
         focus22,
         [](GridScene& s) { s.Key(VK_DELETE); },
         {{-105, 2, 2}, {-106, 2, 2}},
         {{-105, 2, 2}, {-106, 2, 2}}},
        {"release outside every cell",
         nullptr,
         [](GridScene& s) {
             // Five 60-pixel columns end at x 300 and eight 20-pixel rows at y 160, so this point
             // lies right of and below every cell.
             const POINT p = {370, 270};
             s.Press(p);
             s.Release(p);
         },
         {},
         {}},
    };
    // Every case runs in both modes, each on a brand new scene, so no focus, selection or mode
    // carries over between runs.
    for (const Case& c : cases)
        for (BOOL listView : {FALSE, TRUE}) {
            GridScene s;
            // The mode is set before prepare, so any setup already happens in the mode being
            // checked.
            s.grid.SetListViewMode(listView);
            if (c.prepare) c.prepare(s);
            s.notes.clear();
            c.act(s);
            const std::vector<Note>& want = listView ? c.listView : c.normal;
            // Describe prints the notes actually received, so a mismatch shows the whole sequence
            // rather than just a count.
            EXPECT_EQ(want, s.notes) << c.name << (listView ? " (list view)" : " (normal)")
                                     << ": got " << gridtest::Describe(s.notes);
        }
}

TEST(GridWindow, NotificationsNeedAnOwnerWindow) {
    // A grid whose owner went away drops its notifications instead of
    // sending them to a stale handle.
    GridScene s;
    s.grid.SetFocusCell(2, 2);
    s.notes.clear();
    // A direct call on a grid with a live owner yields exactly one note. This count is the
    // baseline for the orphan below.
    s.grid.NotifyParent(2, 2, -105);
    ASSERT_EQ(1u, s.notes.size());
    gridtest::TestGrid orphan(3, 3, 1, 1);
    // This grid is never created, so it has no window handle.
    orphan.NotifyParent(1, 1, -105);  // no window: nothing to send from
    // The count is unchanged: the orphan's notification went nowhere.
    EXPECT_EQ(1u, s.notes.size());
}

// The tip covers the client area and follows its size, except to a side
// of 7 pixels or less.
TEST(GridWindow, ToolTipFollowsTheSize) {
    GridScene s;
    s.grid.SetToolTipText("tip");
    // Setting the tip text creates the tooltip window, which is checked before its tool is
    // queried.
    ASSERT_NE(nullptr, s.grid.GetToolTip().GetSafeHwnd());
    // The tool is looked up by the grid's own window handle used as its id. Its rectangle is the
    // area the tip answers for.
    auto toolRect = [&] {
        TTTOOLINFOA ti = {};
        EXPECT_TRUE(s.grid.GetToolTip().GetToolInfo(&ti, &s.grid, (UINT_PTR)s.grid.m_hWnd));
        return CRect(ti.rect);
    };
    auto client = [&] {
        CRect rc;
        s.grid.GetClientRect(&rc);
        return rc;
    };
    EXPECT_EQ(client(), toolRect());
    struct Case {
        int w, h;
        bool follows;
    };
    // The cases run in order on one window. After 7 x 100 and 100 x 7 the rectangle must still be
    // the 200 x 100 client area. At 8 x 100 it follows again.
    for (const Case& c : {Case{200, 100, true}, Case{7, 100, false}, Case{100, 7, false},
                          Case{8, 100, true}, Case{300, 150, true}}) {
        // Taken before each move, so a case that does not follow can be compared with the previous
        // rectangle.
        const CRect before = toolRect();
        s.grid.MoveWindow(0, 0, c.w, c.h);
        EXPECT_EQ(c.follows ? client() : before, toolRect()) << c.w << "x" << c.h;
    }
    // Changing the text updates the existing tool rather than needing a new tooltip window.
    s.grid.SetToolTipText("other");
    EXPECT_STREQ("other", s.grid.GetToolTip().GetText());
}

// A grid that keeps a partner grid's height in step with its own, from
// inside its own sizing (the scroll bar it shows sizes it again): the
// partner sizes itself all the same.
TEST(GridWindow, EachGridSizesItselfWhileAnotherIsSizing) {
    struct LinkedGrid : gridtest::TestGrid {
        using gridtest::TestGrid::TestGrid;
        CWnd* partner = nullptr;
        // The base procedure runs first, so the lead has finished its own sizing before it moves
        // the partner.
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            const LRESULT result = gridtest::TestGrid::WindowProc(message, wParam, lParam);
            if (message == WM_SIZE && partner) {
                CWnd* p = partner;
                // The partner is cleared before the move, so the partner is moved only once. The
                // lead can receive WM_SIZE again when its scroll bar appears, and it must not pass
                // that size on a second time.
                partner = nullptr;
                // HIWORD of a WM_SIZE lParam is the new client height. The follower is given it as
                // its window height.
                p->MoveWindow(0, 300, 380, HIWORD(lParam));
            }
            return result;
        }
    };
    themetest::SkinStage stage;
    LinkedGrid lead(30, 3, 1, 1);
    gridtest::TestGrid follower(30, 3, 1, 1);
    // 30 rows of 20 pixels fit both grids at first: no vertical bar.
    ASSERT_TRUE(lead.Create(CRect(0, 0, 380, 700), stage.parentWnd(), 1));
    ASSERT_TRUE(follower.Create(CRect(0, 300, 380, 1000), stage.parentWnd(), 2));
    // Row heights are set to 20 and the bars recomputed by hand, because creation gives every row
    // the measured default height.
    for (gridtest::TestGrid* g : {static_cast<gridtest::TestGrid*>(&lead), &follower}) {
        for (int r = 0; r < 30; ++r) g->SetRowHeight(r, kRowHeight);
        g->UpdateScrollBars();
    }
    auto vMax = [](CWnd& w) {
        int lo = -1, hi = -1;
        GetScrollRange(w.m_hWnd, SB_VERT, &lo, &hi);
        return hi;
    };
    // 30 rows of 20 pixels make 600, which fits in 700, so there is no vertical range yet.
    ASSERT_EQ(0, vMax(follower));
    lead.partner = &follower;
    // At 280 pixels high the 600 pixels of rows no longer fit, so the lead shows a vertical bar.
    lead.MoveWindow(0, 0, 380, 280);
    EXPECT_EQ(nullptr, lead.partner) << "the lead passed its size on";
    // 29 x 20 - 1 = 579. The range covers only the non-fixed rows, and its top value is their
    // total height less one.
    EXPECT_EQ(29 * kRowHeight - 1, vMax(lead));
    // The follower reaching the same range shows that it handled its own WM_SIZE, even though the
    // move came from inside the lead's sizing.
    EXPECT_EQ(29 * kRowHeight - 1, vMax(follower)) << "the follower's own sizing was skipped";
    follower.DestroyWindow();
    lead.DestroyWindow();
}

// The bars' ranges for grids of 20-pixel rows and 60-pixel columns in a
// 380 x 280 window.
TEST(GridWindow, ScrollMaxima) {
    struct Case {
        const char* name;
        int rows, cols, fixedRows, fixedCols;
        int hMax, vMax;
    };
    // Worked values: 30 rows with one fixed give 29 x 20 - 1 = 579; 12 columns with one fixed give
    // 11 x 60 - 1 = 659; two fixed rows give 28 x 20 - 1 = 539. Five rows (100) and three columns
    // (180) fit the window, which gives 0.
    const Case cases[] = {
        {"fits both ways", 5, 3, 1, 1, 0, 0},
        {"30 rows: vertical only", 30, 3, 1, 1, 0, 29 * kRowHeight - 1},
        {"12 columns: horizontal only", 5, 12, 1, 1, 11 * kColWidth - 1, 0},
        {"both, two fixed rows", 30, 12, 2, 1, 11 * kColWidth - 1, 28 * kRowHeight - 1},
        {"all rows fixed", 30, 12, 30, 1, 0, 0},
        {"all columns fixed", 30, 12, 1, 12, 0, 0},
    };
    for (const Case& c : cases) {
        GridScene s(c.rows, c.cols, c.fixedRows, c.fixedCols);
        int lo = -1, hi = -1;
        GetScrollRange(s.grid.m_hWnd, SB_HORZ, &lo, &hi);
        EXPECT_EQ(0, lo) << c.name;
        EXPECT_EQ(c.hMax, hi) << c.name;
        GetScrollRange(s.grid.m_hWnd, SB_VERT, &lo, &hi);
        EXPECT_EQ(0, lo) << c.name;
        EXPECT_EQ(c.vMax, hi) << c.name;
    }
}

// Scroll codes sent to the window, the bar's position after each.
TEST(GridWindow, ScrollCodes) {
    struct Step {
        UINT msg;
        int code;
        int pos;  // -1: the bar's largest position; -2: the non-fixed client extent
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"line down, line up", {{WM_VSCROLL, SB_LINEDOWN, 20}, {WM_VSCROLL, SB_LINEUP, 0}}},
        {"line up at the top stays", {{WM_VSCROLL, SB_LINEUP, 0}}},
        {"bottom, then top", {{WM_VSCROLL, SB_BOTTOM, -1}, {WM_VSCROLL, SB_TOP, 0}}},
        {"bottom, then line down stays",
         {{WM_VSCROLL, SB_BOTTOM, -1}, {WM_VSCROLL, SB_LINEDOWN, -1}}},
        {"column right, left", {{WM_HSCROLL, SB_LINERIGHT, 60}, {WM_HSCROLL, SB_LINELEFT, 0}}},
        {"page right, then clamped to the end",
         {{WM_HSCROLL, SB_PAGERIGHT, -2}, {WM_HSCROLL, SB_PAGERIGHT, -1}}},
        {"page down, page up", {{WM_VSCROLL, SB_PAGEDOWN, -2}, {WM_VSCROLL, SB_PAGEUP, 0}}},
    };
    for (const Case& c : cases) {
        // 40 rows and 12 columns with one fixed of each give ranges of 39 x 20 - 1 = 779
        // vertically and 659 horizontally. That leaves room for every step to move.
        GridScene s(40, 12, 1, 1);
        for (const Step& st : c.steps) {
            // The high word would carry a thumb position. None of these codes uses it, so it is
            // zero.
            s.grid.SendMessage(st.msg, MAKEWPARAM(st.code, 0), 0);
            const int bar = st.msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
            SCROLLINFO si = {};
            si.cbSize = sizeof si;
            si.fMask = SIF_ALL;
            GetScrollInfo(s.grid.m_hWnd, bar, &si);
            // nMax - nPage + 1 is the largest position a bar with that page size can reach. The
            // bottom and end steps expect exactly that.
            const int top = si.nMax - static_cast<int>(si.nPage) + 1;
            RECT client;
            GetClientRect(s.grid.m_hWnd, &client);
            // A page moves by the client length less the one fixed line. For example, a
            // 280-pixel-high client would page by 260.
            const int extent =
                bar == SB_VERT ? client.bottom - kRowHeight : client.right - kColWidth;
            // Resolves the two special markers from Step: -1 becomes the bar's largest position
            // and -2 the client extent; any other value is used as given.
            const int want = st.pos == -1 ? top : st.pos == -2 ? extent : st.pos;
            EXPECT_EQ(want, si.nPos) << c.name << " code " << st.code;
        }
    }
}

TEST(GridWindow, ScrolledRowsMoveUnderTheFixedRow) {
    // Row 3 selected; one line down brings it one row nearer the header.
    GridScene s(40, 5, 1, 1);
    // Selects the whole of row 3 across body columns 1 to 4.
    s.grid.SelectRange(3, 1, 3, 4);
    const COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
    auto shot = themetest::Shot(s.grid.m_hWnd);
    // This x falls inside body column 1, just right of the 60-pixel fixed column.
    const int x = kColWidth + 30;
    // Row 3 spans y 60 to 79 before scrolling.
    EXPECT_EQ(hi, shot.At(x, 3 * kRowHeight + 10));
    // SB_LINEDOWN is passed directly as wParam. Its value sits in the low word, where the grid
    // reads the code.
    s.grid.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    shot = themetest::Shot(s.grid.m_hWnd);
    EXPECT_EQ(hi, shot.At(x, 2 * kRowHeight + 10));
    EXPECT_NE(hi, shot.At(x, 3 * kRowHeight + 10));
    RECT r;
    ASSERT_TRUE(s.grid.GetCellRect(3, 1, &r));
    // One line down shifts row 3 up by one 20-pixel row, so its top moves from 60 to 40.
    EXPECT_EQ(2 * kRowHeight, r.top);
    EXPECT_FALSE(s.grid.GetCellRect(1, 1, &r));  // scrolled out above
}

// Points of the client area and the cells under them, with the view
// scrolled one row down and one column right.
TEST(GridWindow, GeometryAfterScrolling) {
    GridScene s(40, 12, 1, 1);
    // One line each way puts row 2, column 2 right after the fixed row and column, at x 60 and y
    // 20.
    s.grid.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    s.grid.SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    struct Case {
        const char* name;
        POINT pt;
        BOOL allowFixed;
        int row, col;
    };
    // Worked points: x 65 is past the 60-pixel fixed column, so it hits the first visible column,
    // 2; y 45 is in the second visible body row, 3. x 362 lies past five visible columns covering
    // 60 to 359, so it hits column 7.
    const Case cases[] = {
        {"top-left fixed cell", {5, 5}, TRUE, 0, 0},
        {"fixed cells not allowed", {5, 5}, FALSE, -1, -1},
        {"first cell on screen", {65, 25}, TRUE, 2, 2},
        {"fixed column of a body row", {10, 45}, TRUE, 3, 0},
        {"left of the client", {-1, 25}, TRUE, 2, -1},
        {"sixth column on screen", {60 + 5 * kColWidth + 2, 25}, TRUE, 2, 7},
    };
    for (const Case& c : cases) {
        const CThemeGridCellId id = s.grid.GetCellFromPt(c.pt, c.allowFixed);
        EXPECT_EQ(CThemeGridCellId(c.row, c.col), id) << c.name << ": " << id.row << "," << id.col;
    }
    // Rectangles are inclusive of their last pixel, so cell 2,2 covers 60 to 119 across and 20 to
    // 39 down.
    EXPECT_EQ(CRect(kColWidth, kRowHeight, 2 * kColWidth - 1, 2 * kRowHeight - 1), s.Rect(2, 2));
    // Cell 1,1 is scrolled out both ways. Fixed row 0 stays visible for column 2, which is on
    // screen.
    EXPECT_FALSE(s.grid.IsCellVisible(1, 1));
    EXPECT_TRUE(s.grid.IsCellVisible(0, 2));
    RECT r;
    EXPECT_FALSE(s.grid.GetCellRect(2, 1, &r)) << "scrolled out to the left";
}

TEST(GridWindow, WheelPostsScrollMessages) {
    struct Case {
        const char* name;
        int lines;
        short delta;
        int code;
        size_t count;
    };
    // One notch is 120. Two notches up at 3 lines a notch post 2 x 3 = 6 line-ups. -1 lines means
    // a page per notch. A delta of 30 is under one notch and posts nothing.
    const Case cases[] = {
        {"two notches up at 3 lines", 3, 240, SB_LINEUP, 6},
        {"one notch down at 3 lines", 3, -120, SB_LINEDOWN, 3},
        {"two notches up, page per notch", -1, 240, SB_PAGEUP, 2},
        {"one notch down, page per notch", -1, -120, SB_PAGEDOWN, 1},
        {"less than a notch", 3, 30, SB_LINEUP, 0},
    };
    for (const Case& c : cases) {
        GridScene s(40, 5);
        s.grid.SetWheelLines(c.lines);
        // Cleared after the scene is built, so only scroll codes caused by the wheel are counted.
        s.grid.vscrolls.clear();
        // A positive delta scrolls up. The point is given in screen coordinates, as WM_MOUSEWHEEL
        // carries.
        s.grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)),
                           MAKELPARAM(150, 150));
        // The scroll messages are posted rather than sent, so the queue has to be pumped before
        // they can be counted.
        uitest::PumpFor(20);
        EXPECT_EQ(c.count, s.grid.vscrolls.size()) << c.name;
        for (int code : s.grid.vscrolls) EXPECT_EQ(c.code, code) << c.name;
    }
}

TEST(GridWindow, WheelLinesComeFromTheUserSetting) {
    HKEY key;
    // Opens, or creates, the current user's desktop settings key so the wheel setting can be
    // changed and later put back.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0,
                                             nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    // Reading at most 128 bytes into a 130-byte buffer keeps room for a terminator.
    char old[130] = {};
    DWORD oldSize = 128, type = 0;
    const bool hadOld = RegQueryValueExA(key, "WheelScrollLines", nullptr, &type, (LPBYTE)old,
                                         &oldSize) == ERROR_SUCCESS;
    struct Case {
        const char* value;
        int lines;
    };
    // A text value that is not a number yields 3, while "-1" is kept as -1.
    for (const Case& c : {Case{"7", 7}, Case{"-1", -1}, Case{"x", 3}}) {
        // The stored size counts the terminating null of the REG_SZ value.
        RegSetValueExA(key, "WheelScrollLines", 0, REG_SZ, (const BYTE*)c.value,
                       (DWORD)strlen(c.value) + 1);
        // The grid is never created as a window, so the setting is read when the grid object is
        // built.
        gridtest::TestGrid g(1, 1);
        EXPECT_EQ(c.lines, g.GetWheelLines()) << c.value;
    }
    // Restores the user's value with its original type, or removes the value if it was absent
    // before.
    if (hadOld)
        RegSetValueExA(key, "WheelScrollLines", 0, type, (const BYTE*)old, oldSize);
    else
        RegDeleteValueA(key, "WheelScrollLines");
    RegCloseKey(key);
}

// ---- painting

// A 32-bit picture of what OnDraw paints into a memory DC of w x h.
uitest::Picture DrawToMemory(CThemeGrid& grid, int w, int h) {
    // The memory DC is lent to a CDC only for the draw and detached afterwards. The CDC's
    // destructor would otherwise delete a DC that DrawnPicture owns.
    return uitest::DrawnPicture(w, h, [&](HDC mem) {
        CDC dc;
        dc.Attach(mem);
        grid.OnDraw(&dc);
        dc.Detach();
        return true;
    });
}

// Six rows and five columns with one fixed of each. Red and blue header frames and a 200-grey
// header back make each part of the picture easy to tell apart.
struct PaintScene : GridScene {
    PaintScene() : GridScene(6, 5, 1, 1) {
        grid.SetFixedFrameLTColor(RGB(255, 0, 0));
        grid.SetFixedFrameRBColor(RGB(0, 0, 255));
        grid.SetFixedBackColor(RGB(200, 200, 200));
    }
};

TEST(GridPaint, BacksAndGridLines) {
    PaintScene s;
    const auto p = DrawToMemory(s.grid, 380, 280);
    const CRect body = s.Rect(2, 2);
    EXPECT_EQ(RGB(0xFF, 0xFF, 0xE0), p.At(body.left + 10, body.top + 5)) << "normal back";
    // The same colour written as a raw COLORREF: red sits in the low byte, so RGB(0xFF, 0xFF,
    // 0xE0) is 0x00E0FFFF.
    EXPECT_EQ(COLORREF(0xE0FFFF), p.At(body.left + 10, body.top + 5));
    // Five columns of 60 end at 300; right of them is the outside back.
    EXPECT_EQ(s.grid.GetBackColor(), p.At(340, 50));
    // Unless changed, the outside back is the system shadow colour.
    EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), p.At(340, 50));
    // Below the six rows (120 pixels) too.
    EXPECT_EQ(s.grid.GetBackColor(), p.At(100, 200));
    // Grid lines: the last pixel column and row of each normal cell.
    const COLORREF line = RGB(0xC0, 0xC0, 0xC0);
    // body.right is the cell's own last pixel column, where its vertical grid line is drawn.
    EXPECT_EQ(line, p.At(body.right, body.top + 5)) << "vertical line";
    EXPECT_EQ(line, p.At(body.left + 10, body.bottom)) << "horizontal line";
    // None over the fixed cells: the header's own frame is there.
    const CRect head = s.Rect(0, 2);
    // The header's right edge shows the blue right-bottom frame colour, not the grey grid line.
    EXPECT_EQ(RGB(0, 0, 255), p.At(head.right, head.top + 5));
    const CRect side = s.Rect(3, 0);
    EXPECT_EQ(RGB(0, 0, 255), p.At(side.left + 10, side.bottom));
    // Only vertical lines when asked.
    s.grid.SetGridLines(GRID_LINES_VERT);
    const auto v = DrawToMemory(s.grid, 380, 280);
    EXPECT_EQ(line, v.At(body.right, body.top + 5));
    // With vertical lines only, the cell's last pixel row keeps the normal back colour.
    EXPECT_EQ(RGB(0xFF, 0xFF, 0xE0), v.At(body.left + 10, body.bottom));
}

// Pixels of a rectangle leaning to one primary colour: text smoothed
// against the light back keeps that channel high and the other two low.
int CountNear(const uitest::Picture& p, const CRect& r, COLORREF c) {
    // A channel that is on in c must be at least 150, and one that is off must be at most 160. For
    // pure red, pixel (200, 90, 80) counts, while (200, 170, 80) does not.
    return themetest::Count(p, r, [c](COLORREF px) {
        const int ch[3] = {GetRValue(px), GetGValue(px), GetBValue(px)};
        const int want[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
        for (int i = 0; i < 3; ++i)
            if (want[i] ? ch[i] < 150 : ch[i] > 160) return false;
        return true;
    });
}

TEST(GridPaint, TextColours) {
    struct Case {
        const char* name;
        COLORREF cell;      // the cell's own text colour
        COLORREF expected;  // what its text is drawn in
        COLORREF absent;
    };
    const COLORREF gridRed = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    const Case cases[] = {
        {"default colour means the grid's", GRID_COLOR_DEFAULT, gridRed, blue},
        {"own colour", blue, blue, gridRed},
    };
    for (const Case& c : cases) {
        PaintScene s;
        s.grid.SetFontColor(gridRed);
        // Wide capital letters give plenty of text pixels to count.
        s.grid.SetItemText(2, 2, "MMMM");
        s.grid.SetItemTextColor(2, 2, c.cell);
        // The cell's own back colour is never used by a normal cell.
        s.grid.SetItemBackColor(2, 2, RGB(0, 255, 0));
        const auto p = DrawToMemory(s.grid, 380, 280);
        const CRect r = s.Rect(2, 2);
        // More than five pixels leaning to the expected colour is taken as text drawn in it.
        EXPECT_GT(CountNear(p, r, c.expected), 5) << c.name;
        EXPECT_EQ(0, CountNear(p, r, c.absent)) << c.name;
        EXPECT_EQ(0, CountNear(p, r, RGB(0, 255, 0))) << c.name;
    }
}

// The user changes the system colours: each grid colour that still equals
// the system colour it came from follows, and follows again on the next
// change; a colour of the grid's own stays.
TEST(GridPaint, SystemColourChangeCarriesColoursThatCameFromIt) {
    using Model = CThemeGridModel;
    // Setter and getter member pointers let one loop drive all five colours on both grids.
    const struct {
        const char* name;
        int sys;
        void (Model::*set)(COLORREF);
        COLORREF (Model::*get)() const;
    } cases[] = {
        {"text", COLOR_WINDOWTEXT, &Model::SetFontColor, &Model::GetFontColor},
        {"fixed text", COLOR_WINDOWTEXT, &Model::SetFixedFontColor, &Model::GetFixedFontColor},
        {"normal back", COLOR_WINDOW, &Model::SetNormalBackColor, &Model::GetNormalBackColor},
        {"outside back", COLOR_3DSHADOW, &Model::SetBackColor, &Model::GetBackColor},
        {"fixed back", COLOR_3DFACE, &Model::SetFixedBackColor, &Model::GetFixedBackColor},
    };
    // The four system colours are saved so the test can put them back at the end.
    const int sysIndex[] = {COLOR_WINDOWTEXT, COLOR_WINDOW, COLOR_3DSHADOW, COLOR_3DFACE};
    COLORREF saved[4];
    for (int i = 0; i < 4; ++i) saved[i] = GetSysColor(sysIndex[i]);
    const COLORREF own = RGB(12, 34, 56);
    // following takes the current system values, so it should track changes. owning holds a colour
    // of its own in every slot.
    GridScene following, owning;
    for (const auto& c : cases) {
        (following.grid.*c.set)(GetSysColor(c.sys));
        (owning.grid.*c.set)(own);
    }
    for (int round = 0; round < 2; ++round) {
        COLORREF next[4];
        // The green channel drops from 200 to 140 between rounds, so the second change differs
        // from the first. For example, slot 2 in round 0 is RGB(140, 200, 67).
        for (int i = 0; i < 4; ++i) next[i] = RGB(40 + 50 * i, 200 - 60 * round, 30 * i + 7);
        ASSERT_TRUE(SetSysColors(4, sysIndex, next));
        for (GridScene* g : {&following, &owning})
            SendMessageA(g->grid.m_hWnd, WM_SYSCOLORCHANGE, 0, 0);
        for (const auto& c : cases) {
            EXPECT_EQ(GetSysColor(c.sys), (following.grid.*c.get)())
                << c.name << ", round " << round;
            EXPECT_EQ(own, (owning.grid.*c.get)()) << c.name << ", round " << round;
        }
        // Drawn so: right of the five columns, the outside back.
        const auto p = DrawToMemory(following.grid, 380, 280);
        // next[2] is the new shadow colour, which is the outside back. It is sampled right of the
        // five 60-pixel columns.
        EXPECT_EQ(next[2], p.At(340, 50)) << "round " << round;
    }
    // Restores the user's system colours, which SetSysColors changed for the whole session.
    SetSysColors(4, sysIndex, saved);
}

// Drawing switched back on repaints the whole grid at once; a switch that
// changes nothing, or switches drawing off, asks for no painting.
TEST(GridPaint, RedrawSwitchedBackOnRepaints) {
    const struct {
        const char* name;
        BOOL before, after;
        bool repaint;
    } cases[] = {
        {"off to on", FALSE, TRUE, true},
        {"on to on", TRUE, TRUE, false},
        {"on to off", TRUE, FALSE, false},
        {"off to off", FALSE, FALSE, false},
    };
    GridScene s;
    // One scene serves all cases. Each case first puts drawing into its before state.
    for (const auto& c : cases) {
        s.grid.SetRedraw(c.before, FALSE);
        uitest::PumpFor(20);
        // Pumping and then validating empties the update region, so afterwards only what the
        // second switch asks for is pending.
        ValidateRect(s.grid.m_hWnd, nullptr);
        s.grid.SetRedraw(c.after, FALSE);
        RECT r = {};
        // GetUpdateRect reports nonzero only when part of the window is still waiting to be
        // painted.
        const bool pending = GetUpdateRect(s.grid.m_hWnd, &r, FALSE) != FALSE;
        EXPECT_EQ(c.repaint, pending) << c.name;
        if (c.repaint) {
            RECT client;
            GetClientRect(s.grid.m_hWnd, &client);
            EXPECT_TRUE(EqualRect(&r, &client)) << c.name << ": the whole grid";
        }
    }
    // Leaves drawing switched on for the scene's teardown.
    s.grid.SetRedraw(TRUE, FALSE);
}

TEST(GridPaint, CellLooks) {
    struct Case {
        const char* name;
        std::function<void(CThemeGrid&)> set;
        COLORREF corner;    // the cell's top-left pixel
        COLORREF interior;  // a pixel well inside
    };
    // back is the same light yellow normal cell colour checked in the other painting tests.
    const COLORREF back = RGB(0xFF, 0xFF, 0xE0), black = RGB(0, 0, 0);
    const COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
    const std::vector<Case> cases = {
        {"plain", [](CThemeGrid&) {}, back, back},
        {"focus: black frame", [](CThemeGrid& g) { g.SetFocusCell(2, 2); }, black, back},
        {"selected: highlight", [](CThemeGrid& g) { g.SetItemState(2, 2, GRID_STATE_SELECTED); },
         hi, hi},
        {"drop target: black frame",
         [](CThemeGrid& g) { g.SetItemState(2, 2, GRID_STATE_DROPHILITED); }, black, back},
        {"back-colour callback that asks to erase",
         [](CThemeGrid& g) {
             // Colours only cell 2,2, and only while the owner handle is a live window. Returning
             // 1 asks for the colour to be painted.
             g.SetBackColorCallback([](HWND owner, int r, int c, COLORREF* colour) {
                 *colour = IsWindow(owner) && r == 2 && c == 2 ? RGB(0, 255, 0) : *colour;
                 return 1;
             });
         },
         RGB(0, 255, 0), RGB(0, 255, 0)},
        {"callback colour without erasing is not painted",
         [](CThemeGrid& g) {
             // Returns 0, so the green it writes must not reach the screen.
             g.SetBackColorCallback([](HWND, int, int, COLORREF* colour) {
                 *colour = RGB(0, 255, 0);
                 return 0;
             });
         },
         back, back},
        {"focus wins over selection",
         [](CThemeGrid& g) {
             // Both states are set, and the focus look is expected to win.
             g.SetItemState(2, 2, GRID_STATE_SELECTED);
             g.SetFocusCell(2, 2);
         },
         black, back},
    };
    for (const Case& c : cases) {
        PaintScene s;
        c.set(s.grid);
        const auto p = DrawToMemory(s.grid, 380, 280);
        const CRect r = s.Rect(2, 2);
        EXPECT_EQ(c.corner, p.At(r.left, r.top)) << c.name;
        EXPECT_EQ(c.interior, p.At(r.left + 30, r.top + 10)) << c.name;
    }
}

TEST(GridPaint, CheckBoxValues) {
    struct Case {
        int image;
        bool checked;
    };
    for (const Case& c :
         {Case{-1, false}, Case{0, false}, Case{1, true}, Case{2, true}, Case{5, true}}) {
        PaintScene s;
        s.grid.SetItemImage(2, 2, c.image);
        const auto p = DrawToMemory(s.grid, 380, 280);
        const CRect r = s.Rect(2, 2);
        // The box: one pixel in from the margin, 11 pixels, centred vertically.
        const int left = r.left + s.grid.Margin() + 1;
        // For a cell rect of height 19, (19 - 11) / 2 = 4, so the box starts four pixels below the
        // cell top.
        const int top = r.top + (r.Height() - 11) / 2;
        const COLORREF centre = p.At(left + 5, top + 5);
        if (c.image < 0) {
            EXPECT_EQ(RGB(0xFF, 0xFF, 0xE0), centre) << "no box";
            continue;
        }
        // The box has a black left edge, a grey right edge eleven pixels over, and a white inside
        // away from the mark.
        EXPECT_EQ(RGB(0, 0, 0), p.At(left, top + 5)) << "left edge " << c.image;
        EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), p.At(left + 11, top + 5)) << "right edge " << c.image;
        EXPECT_EQ(c.checked ? RGB(0, 0, 0) : RGB(255, 255, 255), centre) << "value " << c.image;
        EXPECT_EQ(RGB(255, 255, 255), p.At(left + 5, top + 1)) << "inside the box " << c.image;
    }
}

TEST(GridPaint, HeadersRaisedOrSunkenInTheFocusLines) {
    PaintScene s;
    s.grid.SetFocusCell(2, 2);
    const auto p = DrawToMemory(s.grid, 380, 280);
    struct Case {
        const char* name;
        int row, col;
        bool sunken;
    };
    const Case cases[] = {
        {"column header of another column", 0, 3, false},
        {"row header of another row", 4, 0, false},
        {"top-left corner", 0, 0, false},
        {"column header of the focus column", 0, 2, true},
        {"row header of the focus row", 2, 0, true},
    };
    for (const Case& c : cases) {
        const CRect r = s.Rect(c.row, c.col);
        // One pixel is sampled on each edge: red top and left with blue right and bottom for
        // raised headers, dark shadow top and left for sunken ones.
        const COLORREF top = p.At(r.left + 10, r.top), left = p.At(r.left, r.top + 5);
        const COLORREF right = p.At(r.right, r.top + 5), bottom = p.At(r.left + 10, r.bottom);
        if (!c.sunken) {
            EXPECT_EQ(RGB(255, 0, 0), top) << c.name;
            EXPECT_EQ(RGB(255, 0, 0), left) << c.name;
            EXPECT_EQ(RGB(0, 0, 255), right) << c.name;
            EXPECT_EQ(RGB(0, 0, 255), bottom) << c.name;
        } else {
            EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), top) << c.name;
            EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), left) << c.name;
            EXPECT_NE(RGB(0, 0, 255), right) << c.name;
            EXPECT_NE(RGB(0, 0, 255), bottom) << c.name;
        }
        // Inside, away from the frame, every header shows the grey fixed back.
        EXPECT_EQ(RGB(200, 200, 200), p.At(r.left + 3, r.top + 3)) << c.name;
    }
}

TEST(GridPaint, HeaderTextIsBoldInTheFocusLines) {
    PaintScene s;
    // Black header text makes the ink count independent of the system text colour.
    s.grid.SetFixedFontColor(RGB(0, 0, 0));
    s.grid.SetItemText(0, 2, "MMMM");
    s.grid.SetItemText(0, 3, "MMMM");
    const CRect r2 = s.Rect(0, 2), r3 = s.Rect(0, 3);
    // Counts near-black pixels inside the cell, keeping clear of its frame edges.
    auto ink = [&](const uitest::Picture& p, const CRect& r) {
        return themetest::Count(p, CRect(r.left + 2, r.top + 2, r.right - 1, r.bottom - 1),
                                themetest::NearColor(RGB(0, 0, 0), 100));
    };
    const auto before = DrawToMemory(s.grid, 380, 280);
    // With no focus, both headers carry the same ink.
    EXPECT_EQ(ink(before, r2), ink(before, r3));
    // Cell 3,2 lies in column 2, so only header 0,2 should turn semi-bold and gain ink.
    s.grid.SetFocusCell(3, 2);
    const auto after = DrawToMemory(s.grid, 380, 280);
    EXPECT_GT(ink(after, r2), ink(after, r3)) << "weight 600 in the focus column";
}

TEST(GridPaint, HeaderGroupCaptionOverTheUpperHalf) {
    PaintScene s;
    // Rows 40 pixels high give clearly measurable upper and lower halves.
    for (int r = 0; r < 6; ++r) s.grid.SetRowHeight(r, 40);
    const UINT cols[] = {2, 3};
    // Groups columns 2 and 3 under an empty caption, so only the frame is drawn.
    s.grid.AddHeaderGroup(cols, 2, "");
    const auto p = DrawToMemory(s.grid, 380, 280);
    const CRect r2 = s.Rect(0, 2);
    // The cell is drawn in its lower half: its raised top edge sits halfway.
    const int lowerTop = r2.top + 1 + (r2.bottom - r2.top) / 2;
    EXPECT_EQ(RGB(255, 0, 0), p.At(r2.left + 10, lowerTop));
    // The caption box spans both columns, framed in the system colours.
    EXPECT_EQ(GetSysColor(COLOR_3DHILIGHT), p.At(r2.left + 10, r2.top));
    const CRect r3 = s.Rect(0, 3);
    EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), p.At(r3.right, r3.top + 5));
    // Inside the caption box there is no edge between the two columns, only the grey back.
    EXPECT_EQ(RGB(200, 200, 200), p.At(r2.right, r2.top + 5)) << "no divider inside the caption";
}

TEST(GridPaint, DoubleBufferingOffPaintsTheSamePixels) {
    PaintScene s;
    s.grid.SetItemText(2, 2, "abc");
    s.grid.SetItemImage(3, 3, 1);
    s.grid.SetFocusCell(2, 2);
    s.grid.SelectRange(4, 1, 4, 3);
    s.grid.SetItemText(0, 1, "Head");
    // Invalidated so the screenshot captures a fresh paint in the current mode.
    s.grid.Invalidate();
    const auto buffered = themetest::Shot(s.grid.m_hWnd);
    s.grid.SetDoubleBuffering(FALSE);
    s.grid.Invalidate();
    const auto direct = themetest::Shot(s.grid.m_hWnd);
    // An empty picture means nothing was captured, which would make the comparisons pass without
    // checking anything.
    ASSERT_FALSE(buffered.empty());
    ASSERT_EQ(buffered.width, direct.width);
    int differ = 0;
    for (size_t i = 0; i < buffered.pixels.size(); ++i)
        differ += buffered.pixels[i] != direct.pixels[i];
    EXPECT_EQ(0, differ);
    // And both agree with what OnDraw paints off screen.
    const auto memory = DrawToMemory(s.grid, direct.width, direct.height);
    int differMemory = 0;
    for (int y = 0; y < direct.height; ++y)
        for (int x = 0; x < direct.width; ++x) differMemory += memory.At(x, y) != direct.At(x, y);
    EXPECT_EQ(0, differMemory);
}

TEST(GridPaint, CheckBoxImagesReplaceTheDrawnBox) {
    // Two 12 x 12 frames: green unchecked, red checked, magenta corners
    // (colours the 8-bit list keeps as they are).
    const std::string path = themetest::WriteBmp("grid_checks.bmp", 24, 12, [](int x, int y) {
        if ((x % 12) < 2 && y < 2) return RGB(255, 0, 255);
        return x < 12 ? RGB(0, 255, 0) : RGB(255, 0, 0);
    });
    PaintScene s;
    ASSERT_TRUE(s.grid.LoadCheckBoxImages(path.c_str()));
    ASSERT_NE(nullptr, s.grid.GetImageList());
    // The 24-pixel width splits into two 12-pixel frames.
    EXPECT_EQ(2, s.grid.GetImageList()->GetImageCount());
    s.grid.SetItemImage(2, 2, 0);
    s.grid.SetItemImage(3, 2, 1);
    const auto p = DrawToMemory(s.grid, 380, 280);
    for (int row : {2, 3}) {
        const CRect r = s.Rect(row, 2);
        const int x = r.left + s.grid.Margin();
        // The 12-pixel image is centred vertically and starts at the margin.
        const int y = r.top + (r.Height() - 12) / 2;
        EXPECT_TRUE(
            uitest::ColorNear(row == 2 ? RGB(0, 255, 0) : RGB(255, 0, 0), p.At(x + 6, y + 6), 8))
            << row << " " << themetest::Hex(p.At(x + 6, y + 6));
        // The magenta corner shows the cell back, so that colour is drawn as transparent.
        EXPECT_EQ(RGB(0xFF, 0xFF, 0xE0), p.At(x, y)) << "masked corner " << row;
    }
    // A file of one pixel's width has no frames.
    const std::string thin = themetest::WriteBmp("grid_thin.bmp", 1, 4, [](int, int) { return 0; });
    // One pixel of width cannot hold a frame, so loading fails.
    EXPECT_FALSE(s.grid.LoadCheckBoxImages(thin.c_str()));
}

}  // namespace
