// The grid's view: cells to pixels and back, scroll maxima and scroll codes,
// the wheel, the focus and the selection, mouse modes, the key table and the
// start of an edit, with the window's side recorded.
#include "ThemeClass/grid/ThemeGridView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// One recorded callback: the cell and a code. For notices the code is the notification code; for
// opened editors it is the key.
struct Notice {
    int row, col, code;
    bool operator==(const Notice& o) const {
        return row == o.row && col == o.col && code == o.code;
    }
};

// Ten rows and six columns, one fixed of each, with uneven sizes:
//   columns 40 30 50 20 60 35  -> x edges 0 40 70 120 140 200 235
//   rows    20 15 15 25 15 ... -> y edges 0 20 35 50 75 90 105 ... 165
class ViewGrid : public CThemeGridView {
public:
    // Sets ten rows and six columns with one fixed of each and applies the uneven sizes. It then
    // recomputes the scroll bars, so every test starts with maxima that match these sizes. The
    // client is 150 x 100 unless another size is given.
    explicit ViewGrid(SIZE clientSize = SIZE{150, 100}) : client(clientSize) {
        InitCounts(10, 6, 1, 1);
        const int widths[] = {40, 30, 50, 20, 60, 35};
        for (int c = 0; c < 6; ++c) SetColumnWidth(c, widths[c]);
        for (int r = 0; r < 10; ++r) SetRowHeight(r, r == 0 ? 20 : r == 3 ? 25 : 15);
        UpdateScrollBars();
    }
    // Returned by GetClientSize, so each case can choose the window size without a real window.
    SIZE client;
    std::vector<Notice> notices;
    std::vector<Notice> editors;  // code holds the key
    // Columns handed to OnHeaderSort, in the order the view asked for them.
    std::vector<int> sorts;
    // Sum of the changed flag over every OnScrolled call. It stays 0 unless some scroll actually
    // moved a position.
    int scrolls = 0;

    // Sets both scroll positions directly, without going through a scroll code, to put the view at
    // a given offset.
    void Scrolled(int h, int v) {
        SetScrollPosition(GRID_BAR_HORZ, h);
        SetScrollPosition(GRID_BAR_VERT, v);
    }

protected:
    SIZE GetClientSize() const override { return client; }
    void NotifyParent(int row, int col, int code) override { notices.push_back({row, col, code}); }
    void OpenCellEditor(int row, int col, UINT key) override {
        editors.push_back({row, col, static_cast<int>(key)});
    }
    void OnHeaderSort(int col) override { sorts.push_back(col); }
    void OnScrolled(int, const GridScrollEffect& e) override { scrolls += e.changed; }
};

POINT Pt(int x, int y) { return POINT{x, y}; }

// Centre of a cell at the current scroll position.
POINT CentreOf(const ViewGrid& g, int row, int col) {
    // For cell (2,2) at no scroll the rectangle is 70..119 by 35..49, so the centre is (94, 42).
    // Right and bottom are the last pixel of the cell, not one past it.
    RECT r;
    EXPECT_TRUE(g.GetCellRect(row, col, &r)) << row << "," << col;
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The selected map holds exactly the cells whose selected bit is set, and
// only the focus cell carries the focused bit.
void ExpectInvariant(const CThemeGridView& g, const std::string& where) {
    // Every cell is scanned, fixed ones too. Each cell with the selected bit must be reported as
    // selected, and the number of such cells must equal the map size. No map entry may name a cell
    // outside the grid, which matters after rows or columns are deleted.
    int bits = 0;
    for (int r = 0; r < g.GetRowCount(); ++r)
        for (int c = 0; c < g.GetColumnCount(); ++c) {
            const UINT s = g.GetItemState(r, c);
            if (s & GRID_STATE_SELECTED) {
                ++bits;
                ASSERT_TRUE(g.IsCellSelected(r, c)) << where << " " << r << "," << c;
            }
            const bool focus = g.GetFocusCell() == CThemeGridCellId(r, c);
            ASSERT_EQ(focus, (s & GRID_STATE_FOCUSED) != 0) << where << " " << r << "," << c;
        }
    ASSERT_EQ(bits, static_cast<int>(g.SelectedMap().size())) << where;
    for (const auto& e : g.SelectedMap()) ASSERT_TRUE(g.IsValid(e.second)) << where;
}

// The view scrolls by whole columns and rows. The first non-fixed column shown is the first whose
// left edge, counted from column 1, is at or past the horizontal position. At h = 10, column 1
// (0..29) is skipped and column 2 starts at x 40, so (45, 25) hits (1, 2), just as it does at h =
// 30.
TEST(GridView, CellFromPoint) {
    struct Case {
        const char* name;
        int h, v;
        POINT pt;
        BOOL allowFixed;
        int row, col;
    } cases[] = {
        {"corner", 0, 0, Pt(0, 0), TRUE, 0, 0},
        {"last pixel of the corner", 0, 0, Pt(39, 19), TRUE, 0, 0},
        {"first normal cell", 0, 0, Pt(40, 20), TRUE, 1, 1},
        {"its last pixel", 0, 0, Pt(69, 34), TRUE, 1, 1},
        {"next cell on both edges", 0, 0, Pt(70, 35), TRUE, 2, 2},
        {"bottom right of the client", 0, 0, Pt(149, 99), TRUE, 5, 4},
        {"left of the grid", 0, 0, Pt(-1, 5), TRUE, 0, -1},
        {"above the grid", 0, 0, Pt(10, -1), TRUE, -1, 0},
        {"past the last column", 0, 0, Pt(300, 30), TRUE, 1, -1},
        {"past the last row", 0, 0, Pt(50, 500), TRUE, -1, 1},
        {"fixed column refused", 0, 0, Pt(10, 30), FALSE, 1, -1},
        {"fixed row refused", 0, 0, Pt(50, 10), FALSE, -1, 1},
        {"scrolled one column", 30, 0, Pt(45, 25), TRUE, 1, 2},
        {"fixed column stays put", 30, 0, Pt(10, 25), TRUE, 1, 0},
        {"scrolled both ways", 30, 15, Pt(50, 36), TRUE, 3, 2},
        {"mid-column position skips the column", 10, 0, Pt(45, 25), TRUE, 1, 2},
    };
    // A point outside the grid gives -1 only on that axis, so (-1, 5) is still row 0. With
    // allowFixed FALSE, a point on a fixed row or column gives -1 on that axis. The point (149,
    // 99) falls in column 4 (140..199) and row 5 (90..104). With v = 15, row 2 sits right under
    // the header, so y 36 falls in row 3 (35..59).
    for (const Case& c : cases) {
        ViewGrid g;
        g.Scrolled(c.h, c.v);
        EXPECT_EQ(CThemeGridCellId(c.row, c.col), g.GetCellFromPt(c.pt, c.allowFixed)) << c.name;
    }
}

// Rectangles are inclusive: cell (3, 2) covers x 70 to 70 + 50 - 1 = 119 and y 50 to 50 + 25 - 1 =
// 74. At h 30, v 15 the same cell moves left by column 1's 30 and up by row 1's 15, to 40..89 by
// 35..59. A fixed-row cell scrolls with its column, so header (0, 1) is out of view at h 30, while
// the fixed column stays at x 0.
TEST(GridView, CellOriginAndRect) {
    struct Case {
        const char* name;
        int h, v, row, col;
        BOOL ok;
        RECT rect;
    } cases[] = {
        {"normal cell", 0, 0, 3, 2, TRUE, {70, 50, 119, 74}},
        {"fixed row cell", 0, 0, 0, 4, TRUE, {140, 0, 199, 19}},
        {"fixed column cell", 0, 0, 2, 0, TRUE, {0, 35, 39, 49}},
        {"scrolled out to the left", 30, 0, 1, 1, FALSE, {}},
        {"header of a scrolled-out column", 30, 0, 0, 1, FALSE, {}},
        {"fixed column when scrolled", 30, 0, 1, 0, TRUE, {0, 20, 39, 34}},
        {"scrolled cell", 30, 15, 3, 2, TRUE, {40, 35, 89, 59}},
        {"scrolled out above", 0, 15, 1, 3, FALSE, {}},
        {"row out of range", 0, 0, 10, 1, FALSE, {}},
        {"column out of range", 0, 0, 1, 6, FALSE, {}},
        {"negative", 0, 0, -1, -1, FALSE, {}},
    };
    for (const Case& c : cases) {
        ViewGrid g;
        g.Scrolled(c.h, c.v);
        RECT r = {-9, -9, -9, -9};
        ASSERT_EQ(c.ok, g.GetCellRect(c.row, c.col, &r)) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(c.rect.left, r.left) << c.name;
        EXPECT_EQ(c.rect.top, r.top) << c.name;
        EXPECT_EQ(c.rect.right, r.right) << c.name;
        EXPECT_EQ(c.rect.bottom, r.bottom) << c.name;
    }
    ViewGrid g;
    RECT r;
    // The range rectangle runs from cell (1,1)'s top-left corner to cell (3,2)'s bottom-right
    // corner: 40, 20 to 119, 74.
    ASSERT_TRUE(g.GetCellRangeRect(CThemeGridCellRange(1, 1, 3, 2), &r));
    EXPECT_EQ(40, r.left);
    EXPECT_EQ(20, r.top);
    EXPECT_EQ(119, r.right);
    EXPECT_EQ(74, r.bottom);
    // A check box takes 11 pixels off the text's left edge.
    g.SetItemImage(2, 2, 0);
    ASSERT_TRUE(g.GetTextRect(2, 2, &r));
    EXPECT_EQ(81, r.left);
    // Cell (2, 3) has no image, so its text starts at the cell's own left edge, 120.
    ASSERT_TRUE(g.GetTextRect(2, 3, &r));
    EXPECT_EQ(120, r.left);
}

// The visible range includes cells cut by the client edge, while the unobstructed range stops at
// the last cell shown whole. At 150 x 100, column 4 (140..199) and row 5 (90..104) are cut, so
// they are visible but not whole. The rectangle ends at the client edge, or at the grid's own edge
// (235 x 165) when that comes first.
TEST(GridView, VisibleRanges) {
    struct Case {
        const char* name;
        SIZE client;
        int h, v;
        int visible[4], full[4];
        RECT rect;
    } cases[] = {
        {"last row and column cut off",
         {150, 100},
         0,
         0,
         {1, 1, 5, 4},
         {1, 1, 4, 3},
         {0, 0, 150, 100}},
        {"edges exactly on the client",
         {140, 90},
         0,
         0,
         {1, 1, 4, 3},
         {1, 1, 4, 3},
         {0, 0, 140, 90}},
        {"all fits", {400, 400}, 0, 0, {1, 1, 9, 5}, {1, 1, 9, 5}, {0, 0, 235, 165}},
        {"scrolled", {150, 100}, 30, 15, {2, 2, 6, 4}, {2, 2, 5, 3}, {0, 0, 150, 100}},
        {"one cut-off cell is still the first",
         {50, 25},
         0,
         0,
         {1, 1, 1, 1},
         {1, 1, 1, 1},
         {0, 0, 50, 25}},
    };
    for (const Case& c : cases) {
        ViewGrid g(c.client);
        g.Scrolled(c.h, c.v);
        RECT r;
        // At 140 x 90, column 3 ends at 139 and row 4 at 89, so nothing is cut and column 4 and
        // row 5 are not visible at all. At 50 x 25 even the cut cell (1, 1) is reported as whole,
        // so the unobstructed range never comes out empty.
        const CThemeGridCellRange vis = g.GetVisibleNonFixedCellRange(&r);
        const CThemeGridCellRange full = g.GetUnobstructedNonFixedCellRange();
        EXPECT_EQ(c.visible[0], vis.GetMinRow()) << c.name;
        EXPECT_EQ(c.visible[1], vis.GetMinCol()) << c.name;
        EXPECT_EQ(c.visible[2], vis.GetMaxRow()) << c.name;
        EXPECT_EQ(c.visible[3], vis.GetMaxCol()) << c.name;
        EXPECT_EQ(c.full[2], full.GetMaxRow()) << c.name;
        EXPECT_EQ(c.full[3], full.GetMaxCol()) << c.name;
        EXPECT_EQ(c.rect.right, r.right) << c.name;
        EXPECT_EQ(c.rect.bottom, r.bottom) << c.name;
    }
}

// A column divider is found only in the header row (y below 20), and a row divider only in the
// fixed column (x below 40). The divider at x 70 catches x 68 to 73 but not 74, and the one at y
// 35 catches 33 and 37. ColumnToSize gives the column left of a divider when the point is on one,
// and otherwise the column under the point. At x 2 nothing lies to the left, so it gives -1.
TEST(GridView, Dividers) {
    struct Case {
        const char* name;
        int h;
        POINT pt;
        BOOL onCol, onRow;
        int sizeCol, sizeRow;
    } cases[] = {
        {"just right of a column divider", 0, Pt(72, 5), TRUE, FALSE, 1, 0},
        {"capture range right of it", 0, Pt(73, 5), TRUE, FALSE, 1, 0},
        {"just past the capture range", 0, Pt(74, 5), FALSE, FALSE, 2, 0},
        {"just left of a column divider", 0, Pt(68, 5), TRUE, FALSE, 1, 0},
        {"middle of a header", 0, Pt(55, 5), FALSE, FALSE, 1, 0},
        {"below the header rows", 0, Pt(72, 25), FALSE, FALSE, 1, 1},
        {"left edge of the grid divides nothing", 0, Pt(2, 5), FALSE, FALSE, -1, 0},
        {"scrolled: left of it is the fixed column", 30, Pt(42, 5), TRUE, FALSE, 0, 0},
        {"row divider in the fixed column", 0, Pt(5, 37), FALSE, TRUE, 0, 1},
        {"above a row divider", 0, Pt(5, 33), FALSE, TRUE, 0, 1},
        {"middle of a row header", 0, Pt(5, 27), FALSE, FALSE, 0, 1},
        {"row divider outside the fixed column", 0, Pt(50, 37), FALSE, FALSE, 1, 1},
    };
    for (const Case& c : cases) {
        ViewGrid g;
        // At h 30, column 2 starts at x 40, so the column left of the divider near x 42 is the
        // fixed column 0.
        g.Scrolled(c.h, 0);
        EXPECT_EQ(c.onCol, g.IsOnColumnDivider(c.pt)) << c.name;
        EXPECT_EQ(c.onRow, g.IsOnRowDivider(c.pt)) << c.name;
        EXPECT_EQ(c.sizeCol, g.ColumnToSize(c.pt)) << c.name;
        EXPECT_EQ(c.sizeRow, g.RowToSize(c.pt)) << c.name;
    }
}

// Each maximum is the scrollable size minus one: 235 - 40 = 195 gives 194, and 165 - 20 = 145
// gives 144. The horizontal page is the non-fixed width, 150 - 40 = 110. When the content fits,
// both maxima are 0 but the pages remain. With all ten rows fixed, nothing scrolls and both pages
// are 0.
TEST(GridView, ScrollMaxima) {
    struct Case {
        const char* name;
        SIZE client;
        int fixedRows;
        int hMax, vMax, hPage, vPage;
    } cases[] = {
        // Visible width 150 - 40; height 100 + 16 - 20. Scrollable 195 x 145.
        {"content larger than the client", {150, 100}, 1, 194, 144, 110, 96},
        {"content fits", {400, 400}, 1, 0, 0, 360, 396},
        {"all rows fixed", {150, 100}, 10, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ViewGrid g(c.client);
        // The fixed count is changed first and UpdateScrollBars is called again, so the maxima
        // read below reflect the change.
        g.SetFixedRowCount(c.fixedRows);
        g.UpdateScrollBars();
        const GridScrollBars b = g.ComputeScrollBars();
        EXPECT_EQ(c.hMax, g.GetScrollMax(GRID_BAR_HORZ)) << c.name;
        EXPECT_EQ(c.vMax, g.GetScrollMax(GRID_BAR_VERT)) << c.name;
        EXPECT_EQ(c.hPage, b.hPage) << c.name;
        EXPECT_EQ(c.vPage, b.vPage) << c.name;
    }
}

// The last position is maximum - page + 1: 194 - 110 + 1 = 85 and 144 - 96 + 1 = 49. A line step
// moves by the width of the top-left column (right) or of the column left of it (left), capped at
// the ends. From 80, where column 3 is at the left, a step of 20 is capped at 85. Column 4 then
// comes first, so the picture still moves 20 and a 20-wide strip is redrawn.
TEST(GridView, ScrollCodes) {
    typedef GridScrollEffect E;
    struct Case {
        const char* name;
        int bar, start, track, code;
        int pos, shift;
        E::Repaint repaint;
        RECT rect;
        // clang-format off
    } cases[] = {
        // Horizontal: page 110, maximum 194, so positions end at 85.
        {"line right by the top-left width", GRID_BAR_HORZ, 0, 0, GRID_SCROLL_LINEDOWN, 30, -30, E::STRIP, {120, 0, 150, 100}},
        {"line right by the next width", GRID_BAR_HORZ, 30, 0, GRID_SCROLL_LINEDOWN, 80, -50, E::STRIP, {100, 0, 150, 100}},
        {"line right stops at the end", GRID_BAR_HORZ, 80, 0, GRID_SCROLL_LINEDOWN, 85, -20, E::STRIP, {130, 0, 150, 100}},
        {"line right at the end", GRID_BAR_HORZ, 85, 0, GRID_SCROLL_LINEDOWN, 85, 0, E::NOTHING, {}},
        {"line left by the width left of it", GRID_BAR_HORZ, 30, 0, GRID_SCROLL_LINEUP, 0, 30, E::ALL, {}},
        {"line left at the start", GRID_BAR_HORZ, 0, 0, GRID_SCROLL_LINEUP, 0, 0, E::NOTHING, {}},
        {"page left", GRID_BAR_HORZ, 30, 0, GRID_SCROLL_PAGEUP, 0, 0, E::NON_FIXED, {40, 20, 150, 100}},
        {"page right", GRID_BAR_HORZ, 0, 0, GRID_SCROLL_PAGEDOWN, 85, 0, E::NON_FIXED, {40, 20, 150, 100}},
        {"thumb to another column", GRID_BAR_HORZ, 0, 50, GRID_SCROLL_THUMBTRACK, 50, 0, E::NON_FIXED, {40, 20, 150, 100}},
        {"thumb within the column", GRID_BAR_HORZ, 40, 50, GRID_SCROLL_THUMBPOSITION, 50, 0, E::NOTHING, {}},
        {"left end", GRID_BAR_HORZ, 30, 0, GRID_SCROLL_TOP, 0, 0, E::ALL, {}},
        {"right end", GRID_BAR_HORZ, 0, 0, GRID_SCROLL_BOTTOM, 85, 0, E::ALL, {}},
        // Vertical: page 96, maximum 144, positions end at 49.
        {"line up uncovers the top strip", GRID_BAR_VERT, 15, 0, GRID_SCROLL_LINEUP, 0, 15, E::STRIP, {0, 20, 150, 35}},
        {"line down uncovers the bottom strip", GRID_BAR_VERT, 0, 0, GRID_SCROLL_LINEDOWN, 15, -15, E::STRIP, {0, 85, 150, 100}},
        {"page down", GRID_BAR_VERT, 0, 0, GRID_SCROLL_PAGEDOWN, 49, 0, E::NON_FIXED, {40, 20, 150, 100}},
        {"page up by the non-fixed height", GRID_BAR_VERT, 49, 0, GRID_SCROLL_PAGEUP, 0, 0, E::NON_FIXED, {40, 20, 150, 100}},
        {"unknown code", GRID_BAR_VERT, 15, 0, 99, 15, 0, E::NOTHING, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        ViewGrid g;
        g.SetScrollPosition(c.bar, c.start);
        // The thumb codes move to this track value: both thumb cases end at 50. A thumb move
        // within one column, 40 to 50, changes the position but not the columns shown, so nothing
        // is repainted.
        g.SetTrackPosition(c.bar, c.track);
        const GridScrollEffect e =
            c.bar == GRID_BAR_HORZ ? g.OnHScroll(c.code) : g.OnVScroll(c.code);
        EXPECT_EQ(c.pos, g.GetScrollPosition(c.bar)) << c.name;
        EXPECT_EQ(c.pos, e.pos) << c.name;
        // changed is true exactly when the position moved, including the thumb case that repaints
        // nothing.
        EXPECT_EQ(c.pos != c.start, e.changed) << c.name;
        EXPECT_EQ(c.shift, e.shift) << c.name;
        EXPECT_EQ(c.repaint, e.repaint) << c.name;
        // Only strip and non-fixed repaints carry a rectangle. For a line step it is the strip
        // uncovered at the far side: moving right by 30 redraws x 120..150 over the full client
        // height.
        if (c.repaint == E::STRIP || c.repaint == E::NON_FIXED) {
            EXPECT_EQ(c.rect.left, e.rect.left) << c.name;
            EXPECT_EQ(c.rect.top, e.rect.top) << c.name;
            EXPECT_EQ(c.rect.right, e.rect.right) << c.name;
            EXPECT_EQ(c.rect.bottom, e.rect.bottom) << c.name;
        }
        // Scrolling one bar must leave the other at 0.
        EXPECT_EQ(0, g.GetScrollPosition(c.bar == GRID_BAR_HORZ ? GRID_BAR_VERT : GRID_BAR_HORZ))
            << c.name;
    }
}

// One notch is 120 units of delta, and a positive delta scrolls up. With lines per notch set, the
// count is notches x lines rounded down: 240 with 3 gives 6, and 60 with 3 gives 1 (from 1.5).
// With -1, a page is counted per full notch, so half a notch gives none. When the count is 0, the
// code is not checked.
TEST(GridView, Wheel) {
    struct Case {
        const char* name;
        int delta, lines, code, count;
    } cases[] = {
        {"two notches up, three lines", 240, 3, GRID_SCROLL_LINEUP, 6},
        {"two notches up, page scrolling", 240, -1, GRID_SCROLL_PAGEUP, 2},
        {"three notches down", -360, 3, GRID_SCROLL_LINEDOWN, 9},
        {"two pages down", -240, -1, GRID_SCROLL_PAGEDOWN, 2},
        {"half a notch of three lines", 60, 3, GRID_SCROLL_LINEUP, 1},
        {"half a notch of pages", 60, -1, GRID_SCROLL_PAGEDOWN, 0},
        {"no lines per notch", 240, 0, GRID_SCROLL_LINEDOWN, 0},
    };
    for (const Case& c : cases) {
        const GridWheelSteps s = GridWheelToScroll(c.delta, c.lines);
        EXPECT_EQ(c.count, s.count) << c.name;
        if (c.count) {
            EXPECT_EQ(c.code, s.code) << c.name;
        }
    }
    // Three line-downs through rows of 15, 15 and 25, stopped at the end (49).
    ViewGrid g;
    g.OnMouseWheel(-120);
    EXPECT_EQ(49, g.GetScrollPosition(GRID_BAR_VERT));
    // One notch up steps back through the same rows and returns to 0.
    g.OnMouseWheel(120);
    EXPECT_EQ(0, g.GetScrollPosition(GRID_BAR_VERT));
}

// A 400 x 400 client shows the whole grid, so page moves are bounded only by the first and last
// body rows. Arrow keys stop at the edges but still report the key handled. Tab wraps to column 1
// of the next row and Shift+Tab to column 5 of the row above. Either one at the grid's end returns
// FALSE and leaves the focus alone. Home and End keep the column.
TEST(GridView, KeyTable) {
    struct Case {
        const char* name;
        SIZE client;
        int row, col;
        UINT key, mods;
        BOOL handled;
        int toRow, toCol;
    } cases[] = {
        {"Tab", {400, 400}, 1, 1, GRID_KEY_TAB, 0, TRUE, 1, 2},
        {"Tab wraps", {400, 400}, 1, 5, GRID_KEY_TAB, 0, TRUE, 2, 1},
        {"Tab on the last cell", {400, 400}, 9, 5, GRID_KEY_TAB, 0, FALSE, 9, 5},
        {"Shift+Tab", {400, 400}, 1, 3, GRID_KEY_TAB, GRID_MOD_SHIFT, TRUE, 1, 2},
        {"Shift+Tab wraps back", {400, 400}, 2, 1, GRID_KEY_TAB, GRID_MOD_SHIFT, TRUE, 1, 5},
        {"Shift+Tab on the first cell",
         {400, 400},
         1,
         1,
         GRID_KEY_TAB,
         GRID_MOD_SHIFT,
         FALSE,
         1,
         1},
        {"Left", {400, 400}, 2, 3, GRID_KEY_LEFT, 0, TRUE, 2, 2},
        {"Left stops at the fixed column", {400, 400}, 2, 1, GRID_KEY_LEFT, 0, TRUE, 2, 1},
        {"Right stops at the last column", {400, 400}, 2, 5, GRID_KEY_RIGHT, 0, TRUE, 2, 5},
        {"Up stops at the fixed row", {400, 400}, 1, 3, GRID_KEY_UP, 0, TRUE, 1, 3},
        {"Down", {400, 400}, 1, 3, GRID_KEY_DOWN, 0, TRUE, 2, 3},
        {"Down stops at the last row", {400, 400}, 9, 3, GRID_KEY_DOWN, 0, TRUE, 9, 3},
        {"Home", {400, 400}, 5, 3, GRID_KEY_HOME, 0, TRUE, 1, 3},
        {"End", {400, 400}, 5, 3, GRID_KEY_END, 0, TRUE, 9, 3},
        {"Page Down, view fixed", {400, 400}, 2, 3, GRID_KEY_NEXT, 0, TRUE, 9, 3},
        {"Page Up, view fixed", {400, 400}, 5, 3, GRID_KEY_PRIOR, 0, TRUE, 1, 3},
        // The view moves from row 1 to row 4 at the top: three rows.
        {"Page Down moves with the view", {150, 100}, 2, 3, GRID_KEY_NEXT, 0, TRUE, 5, 3},
        {"other key", {400, 400}, 2, 3, 'Q', 0, FALSE, 2, 3},
    };
    for (const Case& c : cases) {
        ViewGrid g(c.client);
        // The focus is set first and its notices dropped, so only what the key sends is compared.
        g.SetFocusCell(c.row, c.col);
        g.notices.clear();
        EXPECT_EQ(c.handled, g.OnKeyDown(c.key, c.mods)) << c.name;
        EXPECT_EQ(CThemeGridCellId(c.toRow, c.toCol), g.GetFocusCell()) << c.name;
        // When the focus moves, the selection shrinks to the new cell alone. The notices must be
        // exactly a loss at the old cell followed by a gain at the new one.
        if (c.toRow != c.row || c.toCol != c.col) {
            // The selection follows the focus to the new cell alone.
            EXPECT_EQ(1u, g.SelectedMap().size()) << c.name;
            EXPECT_TRUE(g.IsCellSelected(c.toRow, c.toCol)) << c.name;
            const std::vector<Notice> moved = {{c.row, c.col, GRID_NOTIFY_FOCUS_LOST},
                                               {c.toRow, c.toCol, GRID_NOTIFY_FOCUS_GAINED}};
            EXPECT_EQ(moved, g.notices) << c.name;
        }
        ExpectInvariant(g, c.name);
    }
    // Without a focus cell every key goes to the usual handling.
    ViewGrid g;
    EXPECT_FALSE(g.OnKeyDown(GRID_KEY_DOWN, 0));
    EXPECT_FALSE(g.GetFocusCell().row >= 0);
}

TEST(GridView, KeysScrollTheFocusIntoView) {
    // At 150 x 100, column 5 (200..234) and row 6 (105..119) lie past the client edge, so moving
    // the focus onto them must scroll.
    ViewGrid g;
    g.SetFocusCell(1, 4);
    ASSERT_TRUE(g.OnKeyDown(GRID_KEY_RIGHT, 0));
    EXPECT_EQ(CThemeGridCellId(1, 5), g.GetFocusCell());
    EXPECT_TRUE(g.IsCellVisible(1, 5));
    EXPECT_GT(g.GetScrollPosition(GRID_BAR_HORZ), 0);
    // Tab from the last column wraps to the first non-fixed one and the
    // horizontal view goes back to its start.
    ASSERT_TRUE(g.OnKeyDown(GRID_KEY_TAB, 0));
    EXPECT_EQ(CThemeGridCellId(2, 1), g.GetFocusCell());
    EXPECT_EQ(0, g.GetScrollPosition(GRID_BAR_HORZ));
    EXPECT_TRUE(g.IsCellVisible(2, 1));
    g.SetFocusCell(5, 1);
    ASSERT_TRUE(g.OnKeyDown(GRID_KEY_DOWN, 0));
    EXPECT_TRUE(g.IsCellVisible(6, 1));
    EXPECT_GT(g.GetScrollPosition(GRID_BAR_VERT), 0);
}

TEST(GridView, ShiftExtendsFromTheAnchor) {
    // The plain click at (2,2) sets the anchor. Shift+Right and Shift+Down then move the focus to
    // (3,3), and the selection spans from the anchor to it, 2 x 2 = 4 cells.
    ViewGrid g(SIZE{400, 400});
    g.OnLButtonDown(CentreOf(g, 2, 2), 0, true);
    g.OnLButtonUp(CentreOf(g, 2, 2));
    ASSERT_TRUE(g.OnKeyDown(GRID_KEY_RIGHT, GRID_MOD_SHIFT));
    ASSERT_TRUE(g.OnKeyDown(GRID_KEY_DOWN, GRID_MOD_SHIFT));
    EXPECT_EQ(4, g.GetSelectedCellCount());
    const CThemeGridCellRange r = g.GetSelectionRange();
    EXPECT_EQ(2, r.GetMinRow());
    EXPECT_EQ(2, r.GetMinCol());
    EXPECT_EQ(3, r.GetMaxRow());
    EXPECT_EQ(3, r.GetMaxCol());
    ExpectInvariant(g, "shift");
}

// Delete reports the key handled in every case, even when the cell is read-only or the grid is not
// editable. Only an actual clear marks the cell modified and sends text-changing followed by
// text-changed.
TEST(GridView, DeleteKey) {
    struct Case {
        const char* name;
        BOOL editable;
        UINT state;
        bool cleared;
    } cases[] = {
        {"editable cell", TRUE, 0, true},
        {"read-only cell", TRUE, GRID_STATE_READONLY, false},
        {"grid not editable", FALSE, 0, false},
    };
    for (const Case& c : cases) {
        ViewGrid g;
        g.SetEditable(c.editable);
        g.SetItemText(2, 2, "abc");
        g.SetFocusCell(2, 2);
        // The extra bit is OR-ed in, so the focused bit that SetFocusCell put on the cell stays
        // there.
        g.SetItemState(2, 2, g.GetItemState(2, 2) | c.state);
        g.notices.clear();
        EXPECT_TRUE(g.OnKeyDown(GRID_KEY_DELETE, 0)) << c.name;
        EXPECT_EQ(c.cleared ? "" : "abc", std::string(g.GetItemText(2, 2))) << c.name;
        EXPECT_EQ(c.cleared, g.GetModified(2, 2) != 0) << c.name;
        const std::vector<Notice> sent =
            c.cleared ? std::vector<Notice>{{2, 2, GRID_NOTIFY_TEXT_CHANGING},
                                            {2, 2, GRID_NOTIFY_TEXT_CHANGED}}
                      : std::vector<Notice>{};
        EXPECT_EQ(sent, g.notices) << c.name;
    }
}

TEST(GridView, ClicksAndTheSelection) {
    ViewGrid g(SIZE{400, 400});
    // A plain click selects the pressed cell and focuses it.
    g.OnLButtonDown(CentreOf(g, 2, 2), 0, true);
    // While the button is down the view is in cell-selection mode, and the release below returns
    // it to no mode.
    EXPECT_EQ(GRID_MOUSE_SELECT_CELLS, g.GetMouseMode());
    g.OnLButtonUp(CentreOf(g, 2, 2));
    EXPECT_EQ(GRID_MOUSE_NOTHING, g.GetMouseMode());
    EXPECT_EQ(CThemeGridCellId(2, 2), g.GetFocusCell());
    // The release is reported last, for the cell under the point.
    EXPECT_EQ(Notice({2, 2, GRID_NOTIFY_LBUTTON_UP}), g.notices.back());
    EXPECT_EQ(1, g.GetSelectedCellCount());
    // Ctrl-click keeps it.
    g.OnLButtonDown(CentreOf(g, 4, 4), GRID_MOD_CTRL, true);
    g.OnLButtonUp(CentreOf(g, 4, 4));
    EXPECT_TRUE(g.IsCellSelected(2, 2));
    EXPECT_TRUE(g.IsCellSelected(4, 4));
    EXPECT_EQ(2, g.GetSelectedCellCount());
    ExpectInvariant(g, "ctrl-click");
    // Clearing then leaves nothing selected, also not the cells kept for Ctrl.
    g.ClearSelectionRange();
    EXPECT_EQ(0, g.GetSelectedCellCount());
    EXPECT_TRUE(g.PrevSelectedMap().empty());
    // No selection range is left: GetSelectionRange is no longer valid for the grid's size.
    EXPECT_FALSE(g.GetSelectionRange().IsValid(g.GetRowCount(), g.GetColumnCount()));
    EXPECT_EQ(CThemeGridCellId(), g.GetFocusCell());
    ExpectInvariant(g, "cleared after ctrl-click");
    // A later plain selection does not bring them back either.
    g.SelectRange(5, 5, 5, 5);
    EXPECT_EQ(1, g.GetSelectedCellCount());
    // Ctrl-click then plain click: the plain click drops the earlier cells.
    g.OnLButtonDown(CentreOf(g, 1, 1), GRID_MOD_CTRL, true);
    g.OnLButtonUp(CentreOf(g, 1, 1));
    EXPECT_EQ(2, g.GetSelectedCellCount());
    g.OnLButtonDown(CentreOf(g, 3, 4), 0, true);
    g.OnLButtonUp(CentreOf(g, 3, 4));
    // The plain click keeps only its own cell out of the two that Ctrl had gathered.
    EXPECT_EQ(1, g.GetSelectedCellCount());
    EXPECT_TRUE(g.IsCellSelected(3, 4));
    ExpectInvariant(g, "plain click");
    // Dragging with the button held extends the rectangle from the anchor.
    g.OnLButtonDown(CentreOf(g, 2, 2), 0, true);
    g.OnMouseMove(CentreOf(g, 4, 3), true);
    EXPECT_EQ(CThemeGridCellId(4, 3), g.GetFocusCell());
    g.OnLButtonUp(CentreOf(g, 4, 3));
    // Rows 2 to 4 by columns 2 and 3 give 3 x 2 = 6 cells.
    EXPECT_EQ(6, g.GetSelectedCellCount());
    ExpectInvariant(g, "drag");
}

// A row header press selects the row's five body cells and sends no header notice. A column header
// press notifies in both cases, but selects and sorts only with header sorting on: column 2's nine
// body cells and one sort call with 2. The corner selects all 9 x 5 = 45 cells and sorts column 0.
TEST(GridView, HeaderPresses) {
    struct Case {
        const char* name;
        int row, col;
        BOOL sortOnClick;
        int selected;
        int sortedColumn;
        bool headerNotice;
    } cases[] = {
        {"row header selects the row", 3, 0, FALSE, 5, -1, false},
        {"column header without sorting", 0, 2, FALSE, 0, -1, true},
        {"column header with sorting selects the column", 0, 2, TRUE, 9, 2, true},
        {"corner with sorting selects all", 0, 0, TRUE, 45, 0, true},
    };
    for (const Case& c : cases) {
        ViewGrid g(SIZE{400, 400});
        g.SetHeaderSort(c.sortOnClick);
        g.OnLButtonDown(CentreOf(g, c.row, c.col), 0, true);
        EXPECT_EQ(c.selected, g.GetSelectedCellCount()) << c.name;
        EXPECT_EQ(c.sortedColumn >= 0 ? std::vector<int>{c.sortedColumn} : std::vector<int>{},
                  g.sorts)
            << c.name;
        bool noticed = false;
        for (const Notice& n : g.notices)
            noticed |= n == Notice({c.row, c.col, GRID_NOTIFY_HEADER_PRESSED});
        EXPECT_EQ(c.headerNotice, noticed) << c.name;
        // The release ends the press mode before the invariant is checked.
        g.OnLButtonUp(CentreOf(g, c.row, c.col));
        ExpectInvariant(g, c.name);
    }
}

// PressMode only works out the mode a press would enter, so the asked grid's mode must stay at
// nothing. A real press on an identical grid must then enter that same mode. A press on the focus
// cell, or on any cell when edit on double click is off, prepares an edit. A press on the selected
// cell (2,3) prepares a drag only with drag and drop on. List mode turns a cell press into a row
// selection.
TEST(GridView, PressModes) {
    struct Case {
        const char* name;
        int row, col;  // the pressed cell; row -1 for a point, below
        POINT pt;
        int focusRow, focusCol;
        BOOL editOnDblClick, listMode, dragAndDrop, sortOnClick, colResize;
        bool selectFirst;
        int mode;
        // clang-format off
    } cases[] = {
        {"normal cell", 2, 2, {}, -1, -1, TRUE, FALSE, FALSE, FALSE, TRUE, false, GRID_MOUSE_SELECT_CELLS},
        {"normal cell in list mode", 2, 2, {}, -1, -1, TRUE, TRUE, FALSE, FALSE, TRUE, false, GRID_MOUSE_SELECT_ROW},
        {"the focus cell", 2, 2, {}, 2, 2, TRUE, FALSE, FALSE, FALSE, TRUE, false, GRID_MOUSE_PREPARE_EDIT},
        {"edit on one click", 2, 2, {}, -1, -1, FALSE, FALSE, FALSE, FALSE, TRUE, false, GRID_MOUSE_PREPARE_EDIT},
        {"selected cell with drag and drop", 2, 3, {}, 2, 2, TRUE, FALSE, TRUE, FALSE, TRUE, true, GRID_MOUSE_PREPARE_DRAG},
        {"selected cell without drag and drop", 2, 3, {}, 2, 2, TRUE, FALSE, FALSE, FALSE, TRUE, true, GRID_MOUSE_SELECT_CELLS},
        {"row header", 3, 0, {}, -1, -1, TRUE, FALSE, FALSE, FALSE, TRUE, false, GRID_MOUSE_SELECT_ROW},
        {"column header without sorting", 0, 3, {}, -1, -1, TRUE, FALSE, FALSE, FALSE, TRUE, false, GRID_MOUSE_NOTHING},
        {"column header with sorting", 0, 3, {}, -1, -1, TRUE, FALSE, FALSE, TRUE, TRUE, false, GRID_MOUSE_SELECT_COL},
        {"corner with sorting", 0, 0, {}, -1, -1, TRUE, FALSE, FALSE, TRUE, TRUE, false, GRID_MOUSE_SELECT_ALL},
        {"column divider", -1, -1, {72, 5}, -1, -1, TRUE, FALSE, FALSE, FALSE, TRUE, false, GRID_MOUSE_SIZING_COL},
        {"column divider, resizing off", -1, -1, {72, 5}, -1, -1, TRUE, FALSE, FALSE, FALSE, FALSE, false, GRID_MOUSE_NOTHING},
        {"row divider", -1, -1, {5, 37}, -1, -1, TRUE, FALSE, FALSE, FALSE, TRUE, false, GRID_MOUSE_SIZING_ROW},
        {"outside every cell", -1, -1, {300, 300}, -1, -1, TRUE, FALSE, FALSE, FALSE, TRUE, false, GRID_MOUSE_NOTHING},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Two grids alike: one is asked, the other pressed.
        ViewGrid asked(SIZE{400, 400}), pressed(SIZE{400, 400});
        for (ViewGrid* g : {&asked, &pressed}) {
            g->SetEditOnDblClick(c.editOnDblClick);
            g->SetListMode(c.listMode);
            g->EnableDragAndDrop(c.dragAndDrop);
            g->SetHeaderSort(c.sortOnClick);
            g->SetColumnResize(c.colResize);
            g->SetFocusCell(c.focusRow, c.focusCol);
            if (c.selectFirst) g->SelectRange(2, 2, 2, 4);
        }
        // A row of -1 means the case gives a raw point instead of a cell.
        const POINT pt = c.row >= 0 ? CentreOf(asked, c.row, c.col) : c.pt;
        EXPECT_EQ(c.mode, asked.PressMode(pt, 0, true)) << c.name;
        EXPECT_EQ(GRID_MOUSE_NOTHING, asked.GetMouseMode()) << c.name;
        pressed.OnLButtonDown(pt, 0, true);
        EXPECT_EQ(c.mode, pressed.GetMouseMode()) << c.name;
        ExpectInvariant(pressed, c.name);
    }
}

TEST(GridView, ReleaseAfterPress) {
    // A click on the focus cell edits it on release.
    {
        ViewGrid g(SIZE{400, 400});
        g.SetFocusCell(2, 2);
        g.OnLButtonDown(CentreOf(g, 2, 2), 0, true);
        EXPECT_TRUE(g.editors.empty());
        g.OnLButtonUp(CentreOf(g, 2, 2));
        // The editor receives GRID_EDIT_MOUSE_KEY in place of a typed character.
        EXPECT_EQ(std::vector<Notice>({{2, 2, static_cast<int>(GRID_EDIT_MOUSE_KEY)}}), g.editors);
    }
    // With editing on double click off, one click on a new cell does both.
    {
        ViewGrid g(SIZE{400, 400});
        g.SetEditOnDblClick(FALSE);
        g.OnLButtonDown(CentreOf(g, 3, 3), 0, true);
        g.OnLButtonUp(CentreOf(g, 3, 3));
        // The cell had no focus, so the one click both focuses it and, on release, opens its
        // editor.
        EXPECT_EQ(std::vector<Notice>({{3, 3, static_cast<int>(GRID_EDIT_MOUSE_KEY)}}), g.editors);
    }
    // Dragging a column divider sets the width of the column left of it to
    // the release point's x minus its left edge.
    struct Case {
        const char* name;
        POINT down, up;
        int col, width;
    } cases[] = {
        {"right of the divider", {72, 5}, {95, 8}, 1, 55},
        {"left of the divider", {68, 5}, {50, 5}, 1, 10},
        {"released where pressed", {72, 5}, {72, 5}, 1, 30},
    };
    // Column 1 starts at x 40, so a release at 95 gives 55 and one at 50 gives 10. A release at
    // the press point leaves the width at 30, not 72 - 40 = 32.
    for (const Case& c : cases) {
        ViewGrid g(SIZE{400, 400});
        g.OnLButtonDown(c.down, 0, true);
        EXPECT_EQ(GRID_MOUSE_SIZING_COL, g.GetMouseMode()) << c.name;
        g.OnLButtonUp(c.up);
        EXPECT_EQ(c.width, g.GetColumnWidth(c.col)) << c.name;
        EXPECT_EQ(GRID_MOUSE_NOTHING, g.GetMouseMode()) << c.name;
    }
    ViewGrid g(SIZE{400, 400});
    // The press at (5, 37) is on the divider under row 1 (20..34), so releasing at y 60 sets row 1
    // to 60 - 20 = 40.
    g.OnLButtonDown(Pt(5, 37), 0, true);
    g.OnLButtonUp(Pt(5, 60));
    EXPECT_EQ(40, g.GetRowHeight(1));
    // A press on a selected cell with drag and drop prepares a drag; a
    // release without dragging drops the selection.
    ViewGrid d(SIZE{400, 400});
    d.EnableDragAndDrop(TRUE);
    d.SelectRange(2, 2, 3, 3);
    d.OnLButtonDown(CentreOf(d, 3, 3), 0, true);
    EXPECT_EQ(GRID_MOUSE_PREPARE_DRAG, d.GetMouseMode());
    d.OnLButtonUp(CentreOf(d, 3, 3));
    // The release comes without any drag, so it leaves no cell selected.
    EXPECT_EQ(0, d.GetSelectedCellCount());
    ExpectInvariant(d, "drag released");
}

// Moving without the button over a divider sets a hover mode, and over a cell leaves no mode.
TEST(GridView, HoverModes) {
    struct Case {
        const char* name;
        POINT pt;
        int mode;
    } cases[] = {
        {"over a column divider", {72, 5}, GRID_MOUSE_OVER_COL_DIVIDE},
        {"over a row divider", {5, 37}, GRID_MOUSE_OVER_ROW_DIVIDE},
        {"over a cell", {75, 40}, GRID_MOUSE_NOTHING},
    };
    for (const Case& c : cases) {
        ViewGrid g;
        g.OnMouseMove(c.pt, false);
        EXPECT_EQ(c.mode, g.GetMouseMode()) << c.name;
        // A press in that mode sizes the line.
        if (c.mode != GRID_MOUSE_NOTHING) {
            g.OnLButtonDown(c.pt, 0, true);
            // The sizing mode is checked as the hover mode's value plus one, so the two enum
            // values must stay next to each other.
            EXPECT_EQ(c.mode + 1, g.GetMouseMode()) << c.name;
        }
    }
    ViewGrid g;
    g.OnMouseMove(Pt(72, 5), false);
    g.OnMouseMove(Pt(500, 5), false);  // outside the client: ignored
    EXPECT_EQ(GRID_MOUSE_OVER_COL_DIVIDE, g.GetMouseMode());
}

// Cell (8, 5), at x 200..234 and y 135..149, lies outside the 150 x 100 client. An edit opens only
// with a focus cell, an editable grid, no read-only bit, no Ctrl held and a key the grid does not
// take itself. The typed character goes to the editor, text-changing is sent first, and the cell
// is scrolled into view.
TEST(GridView, StartingAnEdit) {
    struct Case {
        const char* name;
        bool focus;
        BOOL editable;
        UINT state;
        UINT ch, mods;
        bool opens;
    } cases[] = {
        {"typed character", true, TRUE, 0, 'x', 0, true},
        {"no focus cell", false, TRUE, 0, 'x', 0, false},
        {"read-only cell", true, TRUE, GRID_STATE_READONLY, 'x', 0, false},
        {"grid not editable", true, FALSE, 0, 'x', 0, false},
        {"Ctrl held", true, TRUE, 0, 'x', GRID_MOD_CTRL, false},
        {"Tab handled by the grid", true, TRUE, 0, '\t', 0, false},
    };
    for (const Case& c : cases) {
        ViewGrid g;
        g.SetEditable(c.editable);
        // The cell lies out of view, so starting an edit would scroll.
        if (c.focus) {
            // The state is OR-ed onto the bits SetFocusCell set, so the focus bit stays.
            g.SetFocusCell(8, 5);
            g.SetItemState(8, 5, g.GetItemState(8, 5) | c.state);
        }
        g.notices.clear();
        g.OnChar(c.ch, c.mods);
        EXPECT_EQ(c.opens, !g.editors.empty()) << c.name;
        if (c.opens) {
            EXPECT_EQ(Notice({8, 5, static_cast<int>(c.ch)}), g.editors[0]) << c.name;
            EXPECT_EQ(Notice({8, 5, GRID_NOTIFY_TEXT_CHANGING}), g.notices[0]) << c.name;
            EXPECT_TRUE(g.IsCellVisible(8, 5)) << c.name;
        } else {
            // Nothing to edit: nothing sent and the view left alone.
            EXPECT_TRUE(g.notices.empty()) << c.name;
            EXPECT_EQ(0, g.GetScrollPosition(GRID_BAR_HORZ)) << c.name;
            EXPECT_EQ(0, g.GetScrollPosition(GRID_BAR_VERT)) << c.name;
            // A refused edit must not scroll: both positions stay 0 and no scroll is reported.
            EXPECT_EQ(0, g.scrolls) << c.name;
        }
    }
    // No focus cell at all, with the Tab key left to the caller.
    ViewGrid g;
    g.SetHandleTabKey(FALSE);
    // With Tab left to the caller and no focus cell, Tab still opens nothing.
    g.OnChar('\t', 0);
    EXPECT_TRUE(g.editors.empty());
}

// On the check box column, starting an edit only flips the image: 0 becomes 1, and any other value
// becomes 0. No editor opens and the cell is not marked modified.
TEST(GridView, CheckBoxToggle) {
    struct Case {
        const char* name;
        int before, after;
    } cases[] = {
        {"unchecked", 0, 1},
        {"checked", 1, 0},
        {"any other value", 5, 0},
    };
    for (const Case& c : cases) {
        ViewGrid g(SIZE{400, 400});
        g.SetCheckBoxColumn(2);
        g.SetItemImage(3, 2, c.before);
        g.StartCellEdit(3, 2, GRID_EDIT_MOUSE_KEY);
        EXPECT_EQ(c.after, g.GetItemImage(3, 2)) << c.name;
        EXPECT_TRUE(g.editors.empty()) << c.name;
        EXPECT_FALSE(g.GetModified(3, 2)) << c.name;
    }
}

// The list comes back unchanged when the text equals an item exactly, case included, and the first
// match is selected. Otherwise the text is put in front and selected at 0. "B" does not match "b",
// and an empty text is put in front even though the list already holds an empty item.
TEST(GridView, ComboEditItems) {
    struct Case {
        const char* name;
        std::vector<std::string> items;
        const char* text;
        std::vector<std::string> shown;
        int selected;
    } cases[] = {
        {"text in the list", {"a", "b", "c"}, "b", {"a", "b", "c"}, 1},
        {"first match", {"a", "b", "b"}, "b", {"a", "b", "b"}, 1},
        {"text missing", {"a", "b"}, "z", {"z", "a", "b"}, 0},
        {"case differs", {"a", "B"}, "b", {"b", "a", "B"}, 0},
        {"empty text", {"", "a"}, "", {"", "", "a"}, 0},
        {"empty list", {}, "q", {"q"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<CString> items;
        for (const std::string& s : c.items) items.push_back(CString(s.c_str()));
        // The index starts at -9, so a call that never writes it fails every case.
        int sel = -9;
        const std::vector<CString> shown = GridComboEditItems(items, CString(c.text), &sel);
        std::vector<std::string> got;
        for (const CString& s : shown) got.push_back(std::string(s));
        EXPECT_EQ(c.shown, got) << c.name;
        EXPECT_EQ(c.selected, sel) << c.name;
    }
}

// SetFocusCell returns the previous focus. Setting the same cell again sends nothing, and moving
// sends a loss at the old cell then a gain at the new one. List-view mode sends no focus notices
// at all. An out-of-range cell clears the focus.
TEST(GridView, FocusNotifications) {
    struct Case {
        const char* name;
        BOOL listView;
        std::vector<Notice> sent;
    } cases[] = {
        {"normal mode",
         FALSE,
         {{2, 2, GRID_NOTIFY_FOCUS_GAINED},
          {2, 2, GRID_NOTIFY_FOCUS_LOST},
          {3, 1, GRID_NOTIFY_FOCUS_GAINED}}},
        {"list-view mode", TRUE, {}},
    };
    for (const Case& c : cases) {
        ViewGrid g;
        g.SetListViewNotify(c.listView);
        EXPECT_EQ(CThemeGridCellId(), g.SetFocusCell(2, 2)) << c.name;
        EXPECT_EQ(CThemeGridCellId(2, 2), g.SetFocusCell(2, 2)) << c.name;  // no change
        EXPECT_EQ(CThemeGridCellId(2, 2), g.SetFocusCell(3, 1)) << c.name;
        EXPECT_EQ(c.sent, g.notices) << c.name;
        EXPECT_EQ(CThemeGridCellId(3, 1), g.SetFocusCell(99, 99)) << c.name;  // out of range clears
        EXPECT_EQ(CThemeGridCellId(), g.GetFocusCell()) << c.name;
        ExpectInvariant(g, c.name);
    }
}

// Ranges are given as min row, min col, max row, max col. Columns 2..4 over the nine body rows
// make 27, and rows 4..6 over the five body columns make 15. Cells (5,4) to (3,2) are ordered to
// rows 3..5 by columns 2..4, 9 cells. Single-row list mode keeps only the clicked row, 5 cells. An
// empty selection reports {10, 6, -1, -1}: minimum at the counts, maximum -1.
TEST(GridView, SelectionOperations) {
    struct Case {
        const char* name;
        BOOL enabled, listMode, singleRow;
        int op;  // 0 all, 1 columns, 2 rows, 3 cells
        CThemeGridCellId anchor, cell;
        int count;
        int range[4];
    } cases[] = {
        {"all", TRUE, FALSE, FALSE, 0, {}, {}, 45, {1, 1, 9, 5}},
        {"columns from the anchor", TRUE, FALSE, FALSE, 1, {3, 2}, {5, 4}, 27, {1, 2, 9, 4}},
        {"rows from the anchor", TRUE, FALSE, FALSE, 2, {6, 2}, {4, 4}, 15, {4, 1, 6, 5}},
        {"one row in list mode", TRUE, TRUE, TRUE, 2, {6, 2}, {4, 4}, 5, {4, 1, 4, 5}},
        {"cells from the anchor", TRUE, FALSE, FALSE, 3, {5, 4}, {3, 2}, 9, {3, 2, 5, 4}},
        {"cells without an anchor", TRUE, FALSE, FALSE, 3, {}, {3, 2}, 1, {3, 2, 3, 2}},
        {"fixed cell selects nothing", TRUE, FALSE, FALSE, 3, {5, 4}, {0, 2}, 0, {10, 6, -1, -1}},
        {"selection disabled", FALSE, FALSE, FALSE, 0, {}, {}, 0, {10, 6, -1, -1}},
    };
    for (const Case& c : cases) {
        ViewGrid g;
        g.EnableSelection(c.enabled);
        g.SetListMode(c.listMode);
        g.SetSingleRowSelection(c.singleRow);
        g.SetSelectionStartCell(c.anchor);
        switch (c.op) {
            case 0: g.SelectAllCells(); break;
            case 1: g.SelectColumns(c.cell); break;
            case 2: g.SelectRows(c.cell); break;
            default: g.SelectCells(c.cell); break;
        }
        EXPECT_EQ(c.count, g.GetSelectedCellCount()) << c.name;
        const CThemeGridCellRange r = g.GetSelectionRange();
        EXPECT_EQ(c.range[0], r.GetMinRow()) << c.name;
        EXPECT_EQ(c.range[1], r.GetMinCol()) << c.name;
        EXPECT_EQ(c.range[2], r.GetMaxRow()) << c.name;
        EXPECT_EQ(c.range[3], r.GetMaxCol()) << c.name;
        ExpectInvariant(g, c.name);
    }
}

// Random operations, each followed by the invariant check.
TEST(GridView, InvariantOverRandomOperations) {
    // Each seed builds a grid with a random client size and random options, then runs 400 random
    // steps. Indices are drawn from -1 up to the count itself, so cells out of range are included.
    const unsigned seeds[] = {1, 2, 3, 42, 1234, 99991};
    for (unsigned seed : seeds) {
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        ViewGrid g(SIZE{pick(30, 300), pick(30, 300)});
        g.SetListMode(pick(0, 1));
        g.SetSingleRowSelection(pick(0, 1));
        g.EnableDragAndDrop(pick(0, 1));
        g.SetHeaderSort(pick(0, 1));
        g.SetEditOnDblClick(pick(0, 1));
        // Eleven keys, indexed by pick(0, 10) below; 'A' stands for a key the table does not
        // handle.
        const UINT keys[] = {GRID_KEY_TAB,
                             GRID_KEY_LEFT,
                             GRID_KEY_RIGHT,
                             GRID_KEY_UP,
                             GRID_KEY_DOWN,
                             GRID_KEY_HOME,
                             GRID_KEY_END,
                             GRID_KEY_PRIOR,
                             GRID_KEY_NEXT,
                             GRID_KEY_DELETE,
                             'A'};
        for (int step = 0; step < 400; ++step) {
            const int rows = g.GetRowCount(), cols = g.GetColumnCount();
            const int op = pick(0, 15);
            const POINT pt = Pt(pick(-10, 320), pick(-10, 320));
            const UINT mods = static_cast<UINT>(pick(0, 3));
            std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) +
                                " op " + std::to_string(op);
            switch (op) {
                case 0: g.OnLButtonDown(pt, mods, pick(0, 1)); break;
                case 1: g.OnMouseMove(pt, pick(0, 1)); break;
                case 2: g.OnLButtonUp(pt); break;
                case 3: g.OnKeyDown(keys[pick(0, 10)], mods); break;
                case 4: g.ClearSelectionRange(); break;
                case 5:
                    g.SelectRange(pick(-1, rows), pick(-1, cols), pick(-1, rows), pick(-1, cols));
                    break;
                case 6: {
                    const int r = pick(-1, rows), c = pick(-1, cols);
                    // Direct state writes keep the focused bit as it was and never set it
                    // elsewhere, since only the focus cell may carry it.
                    const UINT keep = g.GetItemState(r, c) & GRID_STATE_FOCUSED;
                    g.SetItemState(r, c,
                                   (static_cast<UINT>(pick(0, 0x2F)) & ~GRID_STATE_FOCUSED) | keep);
                    break;
                }
                case 7: {
                    CThemeGridItem item;
                    item.row = pick(-1, rows);
                    item.column = pick(-1, cols);
                    item.mask = GRID_ITEM_STATE | GRID_ITEM_TEXT;
                    item.state = (static_cast<UINT>(pick(0, 0x2F)) & ~GRID_STATE_FOCUSED) |
                                 (g.GetItemState(item.row, item.column) & GRID_STATE_FOCUSED);
                    g.SetItem(&item);
                    break;
                }
                case 8: g.InsertRow("r", pick(-1, rows)); break;
                case 9:
                    // Rows and columns are deleted only while more than three remain, so the grid
                    // keeps body cells to act on.
                    if (rows > 3) g.DeleteRow(pick(0, rows - 1));
                    break;
                case 10: g.InsertColumn("c", GRID_DEFAULT_FORMAT, pick(-1, cols)); break;
                case 11:
                    if (cols > 3) g.DeleteColumn(pick(0, cols - 1));
                    break;
                case 12: g.SetRowCount(pick(2, 14)); break;
                case 13: g.OnChar('x', mods); break;
                case 14: g.OnMouseWheel(pick(-480, 480)); break;
                default: g.SetFocusCell(pick(-1, rows), pick(-1, cols)); break;
            }
            ExpectInvariant(g, where);
            // The invariant's checks are fatal, so the first broken step ends the test, and its
            // message names the seed, the step and the operation.
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace

namespace {

// Flags combine a direction with state bits, and a cell matches if it has any of those bits. A
// whole-grid search runs row by row from the cell after the start: from (4,3) it passes (4,4) and
// (4,5) to reach (5,1). From an invalid start it scans from the beginning, while a one-direction
// search finds nothing. The area search looks only at columns right of the start: from (4,2) it
// finds (6,3), from (4,3) nothing.
TEST(GridView, FindNextCell) {
    struct Case {
        const char* name;
        CThemeGridCellId start;
        UINT flags;
        CThemeGridCellId found;
    } cases[] = {
        {"down the column for a selected cell",
         {2, 3},
         GRID_FIND_BELOW | GRID_STATE_SELECTED,
         {6, 3}},
        {"down from the found one", {6, 3}, GRID_FIND_BELOW | GRID_STATE_SELECTED, {}},
        {"up the column, not into the fixed row",
         {6, 3},
         GRID_FIND_ABOVE | GRID_STATE_SELECTED,
         {}},
        {"up the column for a read-only cell",
         {6, 3},
         GRID_FIND_ABOVE | GRID_STATE_READONLY,
         {4, 3}},
        {"left along the row", {4, 5}, GRID_FIND_LEFT | GRID_STATE_READONLY, {4, 3}},
        {"left, not into the fixed column", {4, 2}, GRID_FIND_LEFT | GRID_STATE_READONLY, {}},
        {"right along the row", {4, 1}, GRID_FIND_RIGHT | GRID_STATE_MODIFIED, {4, 4}},
        {"any of two bits",
         {4, 1},
         GRID_FIND_RIGHT | GRID_STATE_MODIFIED | GRID_STATE_READONLY,
         {4, 3}},
        {"whole grid from the next column", {4, 3}, GRID_FIND_ALL | GRID_STATE_SELECTED, {5, 1}},
        {"whole grid from the start", {-1, -1}, GRID_FIND_ALL | GRID_STATE_READONLY, {4, 3}},
        {"area from the next column on", {4, 2}, GRID_FIND_AREA | GRID_STATE_SELECTED, {6, 3}},
        {"area leaves out columns left of it", {4, 3}, GRID_FIND_AREA | GRID_STATE_SELECTED, {}},
        {"nothing matches", {1, 1}, GRID_FIND_ALL | GRID_STATE_DROPHILITED, {}},
        {"invalid start, one direction", {-1, -1}, GRID_FIND_BELOW | GRID_STATE_SELECTED, {}},
    };
    ViewGrid g;
    g.SetItemState(6, 3, GRID_STATE_SELECTED);
    g.SetItemState(5, 1, GRID_STATE_SELECTED);
    g.SetItemState(4, 3, GRID_STATE_READONLY);
    g.SetItemState(4, 4, GRID_STATE_MODIFIED);
    // Header cells with the bits sought: a search must not end on them.
    g.SetItemState(0, 3, GRID_STATE_SELECTED);
    // Fixed cells are passed over even when they carry the bits, which is why the searches upward
    // from (6,3) and leftward from (4,2) find nothing.
    g.SetItemState(4, 0, GRID_STATE_READONLY);
    for (const Case& c : cases) EXPECT_EQ(c.found, g.FindNextCell(c.start, c.flags)) << c.name;
}

// A right press moves the focus to the pressed cell. In normal mode it sends loss, gain and then
// RBUTTON_DOWN; in list-view mode it sends nothing. A right release or double click clears the
// focus, in normal mode reporting only the loss and in list-view mode sending its own button
// codes. Every case drops the selection.
TEST(GridView, OtherButtons) {
    struct Case {
        const char* name;
        BOOL listView;
        int button;  // 0 right down, 1 right up, 2 right double click
        std::vector<int> codes;
        bool focused;
    } cases[] = {
        {"right press, normal mode",
         FALSE,
         0,
         {GRID_NOTIFY_FOCUS_LOST, GRID_NOTIFY_FOCUS_GAINED, GRID_NOTIFY_RBUTTON_DOWN},
         true},
        {"right press, list-view mode", TRUE, 0, {}, true},
        {"right release, normal mode", FALSE, 1, {GRID_NOTIFY_FOCUS_LOST}, false},
        {"right release, list-view mode", TRUE, 1, {GRID_NOTIFY_LV_RBUTTON_UP}, false},
        {"right double click, list-view mode", TRUE, 2, {GRID_NOTIFY_LV_RBUTTON_DBLCLK}, false},
    };
    for (const Case& c : cases) {
        ViewGrid g(SIZE{400, 400});
        g.SetListViewNotify(c.listView);
        g.SetFocusCell(2, 2);
        g.SelectRange(2, 2, 3, 3);
        g.notices.clear();
        const POINT pt = CentreOf(g, 4, 4);
        if (c.button == 0) g.OnRButtonDown(pt);
        if (c.button == 1) g.OnRButtonUp(pt);
        if (c.button == 2) g.OnRButtonDblClk(pt);
        std::vector<int> codes;
        for (const Notice& n : g.notices) codes.push_back(n.code);
        EXPECT_EQ(c.codes, codes) << c.name;
        EXPECT_EQ(0, g.GetSelectedCellCount()) << c.name;
        EXPECT_EQ(c.focused ? CThemeGridCellId(4, 4) : CThemeGridCellId(), g.GetFocusCell())
            << c.name;
        ExpectInvariant(g, c.name);
    }
}

// The first click focuses (3,3), so the double click is reported first and then opens the editor
// with the mouse key.
TEST(GridView, DoubleClicks) {
    // On a normal cell: the owner hears of it and the focus cell is edited.
    ViewGrid g(SIZE{400, 400});
    const POINT pt = CentreOf(g, 3, 3);
    g.OnLButtonDown(pt, 0, true);
    g.OnLButtonUp(pt);
    g.notices.clear();
    g.OnLButtonDblClk(pt);
    ASSERT_FALSE(g.notices.empty());
    EXPECT_EQ(Notice({3, 3, GRID_NOTIFY_LBUTTON_DBLCLK}), g.notices[0]);
    EXPECT_EQ(std::vector<Notice>({{3, 3, static_cast<int>(GRID_EDIT_MOUSE_KEY)}}), g.editors);
    // On a column divider: the column left of it fits its text (the model
    // measures nothing here, so it becomes 0 wide).
    ViewGrid d(SIZE{400, 400});
    // Hovering first puts the view in the over-divider mode, so the double click fits the column
    // left of the divider, column 1, while column 2 keeps its 50.
    d.OnMouseMove(Pt(72, 5), false);
    d.OnLButtonDblClk(Pt(72, 5));
    EXPECT_EQ(0, d.GetColumnWidth(1));
    EXPECT_EQ(50, d.GetColumnWidth(2));
}

TEST(GridView, AutoScrollOverTheHeaders) {
    ViewGrid g;
    // The press at (3,2) sets the anchor, and the drag moves the focus to (4,2).
    g.OnLButtonDown(CentreOf(g, 3, 2), 0, true);
    g.OnMouseMove(CentreOf(g, 4, 2), true);
    ASSERT_EQ(CThemeGridCellId(4, 2), g.GetFocusCell());
    // Above the non-fixed area: the focus moves up and the selection runs
    // from the anchor to the first visible row.
    g.OnAutoScrollTimer(Pt(75, 5));
    EXPECT_EQ(CThemeGridCellId(3, 2), g.GetFocusCell());
    // Rows 1 to 3 of column 2 make the three cells.
    EXPECT_EQ(3, g.GetSelectedCellCount());
    // Left of it: the focus moves left.
    g.OnAutoScrollTimer(Pt(5, 60));
    // The point (5, 60) lies in the fixed column, left of the non-fixed area.
    EXPECT_EQ(CThemeGridCellId(3, 1), g.GetFocusCell());
    // Outside the client nothing happens.
    g.OnAutoScrollTimer(Pt(-5, 5));
    EXPECT_EQ(CThemeGridCellId(3, 1), g.GetFocusCell());
    ExpectInvariant(g, "auto scroll");
}

}  // namespace

namespace {

// Changing the table recomputes the scroll bars and keeps the positions in
// their new ranges.
TEST(GridView, TableChangesFollowTheScrollBars) {
    ViewGrid g;
    g.SetScrollPosition(GRID_BAR_VERT, 49);
    ASSERT_EQ(49, g.GetScrollPosition(GRID_BAR_VERT));
    g.SetRowCount(3);
    EXPECT_EQ(0, g.GetScrollMax(GRID_BAR_VERT));
    // With three rows, the two body rows (30 pixels) fit, so the maximum and the position both
    // drop to 0 and row 1 is back at the top.
    EXPECT_EQ(0, g.GetScrollPosition(GRID_BAR_VERT));
    EXPECT_EQ(CThemeGridCellId(1, 1), g.GetTopLeftNonFixedCell());
    g.SetRowCount(10);  // new rows take the default height of 10
    // Rows 1 and 2 keep 15 each and the seven new rows are 10 each: 30 + 70 = 100 pixels of body,
    // minus one for the maximum, gives 99.
    EXPECT_EQ(30 + 7 * 10 - 1, g.GetScrollMax(GRID_BAR_VERT));
}

}  // namespace

namespace {

// A view that records which cells are invalidated and which are drawn at
// once.
class PaintGrid : public ViewGrid {
public:
    // Logs each cell the view asks to invalidate or to paint at once, instead of drawing it, so a
    // test can see which path a repaint took.
    PaintGrid() : ViewGrid(SIZE{400, 400}) {}
    std::vector<CThemeGridCellId> invalidated, paintedNow;

protected:
    void RedrawCell(int row, int col) override { invalidated.push_back({row, col}); }
    void PaintCellNow(int row, int col) override { paintedNow.push_back({row, col}); }
};

}  // namespace

// The selected count is the size of the selection's bounding range; clearing
// drops the focus too and repaints the cells; a forced repaint draws cells
// at once instead of invalidating them.
TEST(GridView, SelectedCountClearingAndForcedRepaint) {
    struct Case {
        const char* name;
        void (*select)(PaintGrid&);
        int count;      // GetSelectedCount
        int cellCount;  // cells whose selected bit is set
    };
    // GetSelectedCount is the size of the bounding range. Ctrl-clicks on (2,2) and (4,4) select
    // two cells, but the count is 3 x 3 = 9.
    const Case cases[] = {
        {"nothing", [](PaintGrid&) {}, 0, 0},
        {"one cell", [](PaintGrid& g) { g.SelectRange(2, 2, 2, 2); }, 1, 1},
        {"two by three", [](PaintGrid& g) { g.SelectRange(2, 1, 3, 3); }, 6, 6},
        {"two cells apart count the range between them",
         [](PaintGrid& g) {
             g.OnLButtonDown(CentreOf(g, 2, 2), 0, true);
             g.OnLButtonUp(CentreOf(g, 2, 2));
             g.OnLButtonDown(CentreOf(g, 4, 4), GRID_MOD_CTRL, true);
             g.OnLButtonUp(CentreOf(g, 4, 4));
         },
         9, 2},
    };
    for (const Case& c : cases) {
        PaintGrid g;
        c.select(g);
        // The focus is set after selecting, so clearing must also drop it and repaint (3,3).
        g.SetFocusCell(3, 3);
        EXPECT_EQ(c.count, g.GetSelectedCount()) << c.name;
        EXPECT_EQ(c.cellCount, g.GetSelectedCellCount()) << c.name;
        std::vector<CThemeGridCellId> selected;
        // The selected cells are copied before clearing, because clearing empties the map.
        for (const auto& e : g.SelectedMap()) selected.push_back(e.second);
        // Invalidations from the setup are dropped, so only those caused by the clear are
        // searched.
        g.invalidated.clear();
        g.ClearSelection();
        EXPECT_EQ(0, g.GetSelectedCount()) << c.name;
        EXPECT_EQ(0, g.GetSelectedCellCount()) << c.name;
        EXPECT_EQ(CThemeGridCellId(), g.GetFocusCell()) << c.name;
        EXPECT_EQ(0u, g.GetItemState(3, 3) & GRID_STATE_FOCUSED) << c.name;
        for (const CThemeGridCellId& cell : selected)
            EXPECT_NE(g.invalidated.end(),
                      std::find(g.invalidated.begin(), g.invalidated.end(), cell))
                << c.name << " " << cell.row << "," << cell.col;
        EXPECT_NE(g.invalidated.end(),
                  std::find(g.invalidated.begin(), g.invalidated.end(), CThemeGridCellId(3, 3)))
            << c.name << " the focus cell";
    }
    // With force, the changed cells are painted at once and nothing is invalidated. Without it
    // they are invalidated and none is painted.
    for (const BOOL force : {FALSE, TRUE}) {
        PaintGrid g;
        g.SelectRange(1, 1, 2, 2);
        g.invalidated.clear();
        g.paintedNow.clear();
        g.SelectRange(2, 2, 3, 3, force);
        // (1,1) (1,2) (2,1) leave; (2,3) (3,2) (3,3) join.
        const std::vector<CThemeGridCellId>& now = force ? g.paintedNow : g.invalidated;
        const std::vector<CThemeGridCellId>& other = force ? g.invalidated : g.paintedNow;
        for (const CThemeGridCellId cell :
             {CThemeGridCellId(1, 1), CThemeGridCellId(1, 2), CThemeGridCellId(2, 1),
              CThemeGridCellId(2, 3), CThemeGridCellId(3, 2), CThemeGridCellId(3, 3)})
            EXPECT_NE(now.end(), std::find(now.begin(), now.end(), cell))
                << "force " << force << " " << cell.row << "," << cell.col;
        EXPECT_TRUE(other.empty()) << "force " << force;
    }
}
