/*
 * Handles the grid on screen: scroll ranges and positions, the mapping between client pixels and
 * cells, and turning mouse, wheel and key input into focus, selection, resizing, sorting and
 * editing. Scroll positions are pixel offsets into the non-fixed area. GetTopLeftNonFixedCell
 * turns them into the first scrolled cell, and all cell geometry is measured from it, while fixed
 * rows and columns keep their origin at any scroll. Mouse input is a state machine in m_MouseMode:
 * OnLButtonDown chooses a mode, OnMouseMove extends the selection or begins a drag, and
 * OnLButtonUp finishes an edit, resize or selection clear and resets the mode. Every selection
 * change goes through SelectRange.
 */
#include "ThemeClass/grid/ThemeGridView.h"

#include <algorithm>

// A positive delta scrolls up. Example: delta 240 at 3 lines per notch gives n = 240 * 3 / 120 =
// 6, which is six LINEUP steps; delta -120 in page mode gives one PAGEDOWN. Integer division drops
// partial notches, so delta 30 at 3 lines gives a count of 0 and no scrolling.
GridWheelSteps GridWheelToScroll(int delta, int linesPerNotch) {
    GridWheelSteps s;
    // A notch is 120; -1 lines per notch means a page per notch.
    const long n = linesPerNotch == -1 ? delta / 120 : long(delta) * linesPerNotch / 120;
    if (linesPerNotch == -1)
        s.code = n > 0 ? GRID_SCROLL_PAGEUP : GRID_SCROLL_PAGEDOWN;
    else
        s.code = n > 0 ? GRID_SCROLL_LINEUP : GRID_SCROLL_LINEDOWN;
    s.count = static_cast<int>(n < 0 ? -n : n);
    return s;
}

// Builds a combo list in which the cell text can be selected. If the text is non-empty and found
// among the items, the items come back unchanged with the index of the first match. Otherwise the
// text is put in front at index 0, even when it is empty. Example: items a, b with text b select
// index 1; with text c the list becomes c, a, b and index 0 is selected. selected may be null.
std::vector<CString> GridComboEditItems(const std::vector<CString>& items, const CString& text,
                                        int* selected) {
    int found = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) {
            found = static_cast<int>(i);
            break;
        }
    if (!text.IsEmpty() && found >= 0) {
        if (selected) *selected = found;
        return items;
    }
    std::vector<CString> out;
    out.reserve(items.size() + 1);
    out.push_back(text);
    out.insert(out.end(), items.begin(), items.end());
    if (selected) *selected = 0;
    return out;
}

// ---- scrolling

int CThemeGridView::GetScrollPosition(int bar, bool trackPos) const {
    // The tracked thumb position is stored at index 1 for the vertical bar and index 0 for any
    // other bar. Without trackPos, any bar other than GRID_BAR_HORZ reads the vertical position.
    if (trackPos) return m_nTrackPos[bar == GRID_BAR_VERT];
    return bar == GRID_BAR_HORZ ? m_nHScrollPos : m_nVScrollPos;
}

void CThemeGridView::SetScrollPosition(int bar, int pos) {
    // A scroll bar keeps its position within 0 .. max - page + 1.
    const bool h = bar == GRID_BAR_HORZ;
    const int max = h ? m_nHScrollMax : m_nVScrollMax;
    const int page = h ? m_nHPage : m_nVPage;
    // Example: max 999 and page 400 give top 600, so 750 becomes 600 and -5 becomes 0. With a page
    // of 0 the position can reach max itself.
    const int top = std::max(0, page > 0 ? max - page + 1 : max);
    pos = std::max(0, std::min(pos, top));
    (h ? m_nHScrollPos : m_nVScrollPos) = pos;
}

// Derives the scroll ranges from the client size minus the fixed extent. A client no wider than
// the fixed columns returns an invalid result, which UpdateScrollBars ignores. If the top-left
// gives no valid unobstructed range, the result is valid but its other fields stay as
// GridScrollBars initialises them.
GridScrollBars CThemeGridView::ComputeScrollBars() const {
    GridScrollBars b;
    const SIZE client = GetClientSize();
    const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    // The vertical page reaches 16 pixels below the client, as the
    // horizontal bar's height.
    const int visW = client.cx - fixedW;
    const int visH = client.cy + 16 - fixedH;
    if (visW <= 0) return b;
    b.valid = true;
    if (!GetUnobstructedNonFixedCellRange().IsValid(m_nRows, m_nCols)) return b;
    const long virtW = GetTotalWidth() - fixedW, virtH = GetTotalHeight() - fixedH;
    b.hPage = visW;
    b.vPage = std::max(0, visH);
    // The maximum is the last scrollable pixel, or 0 when everything fits. Example: 400 pixels
    // visible out of 1000 give hMax 999 and page 400, so SetScrollPosition stops at 600, with the
    // last pixel at the right edge.
    b.hMax = visW < virtW ? static_cast<int>(virtW - 1) : 0;
    b.vMax = visH < virtH ? static_cast<int>(virtH - 1) : 0;
    return b;
}

void CThemeGridView::UpdateScrollBars() {
    // Nothing is computed while drawing is off or there is no window.
    if (!m_bAllowDraw || !HasWindow()) return;
    const GridScrollBars b = ComputeScrollBars();
    if (!b.valid) return;
    m_nHScrollMax = b.hMax;
    m_nVScrollMax = b.vMax;
    m_nHPage = b.hPage;
    m_nVPage = b.vPage;
    ApplyScrollBars(b);
    // The new ranges are stored before these two calls, so the current positions are clamped into
    // them; for example, a position is pulled back after the grid shrinks.
    SetScrollPosition(GRID_BAR_HORZ, GetScrollPosition(GRID_BAR_HORZ));
    SetScrollPosition(GRID_BAR_VERT, GetScrollPosition(GRID_BAR_VERT));
}

// Moves one bar by a scroll code and returns what the caller must repaint. shift is the pixel move
// to apply to the existing contents (set only for line steps), repaint and rect give the area to
// redraw, pos is the final position and changed says whether it moved. OnScrolled receives the
// same effect.
GridScrollEffect CThemeGridView::Scroll(int bar, int code) {
    const bool h = bar == GRID_BAR_HORZ;
    const SIZE client = GetClientSize();
    const int pos = GetScrollPosition(bar);
    const int max = GetScrollMax(bar);
    const CThemeGridCellId topLeft = GetTopLeftNonFixedCell();
    // line is the first scrolled column or row. Line steps move by its size, or by the size of the
    // line before it, so one step shows or hides exactly one line.
    const int line = h ? topLeft.col : topLeft.row;
    const int fixedCount = h ? m_nFixedCols : m_nFixedRows;
    const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    const int extent = h ? client.cx - fixedW : client.cy - fixedH;
    auto size = [&](int i) { return h ? GetColumnWidth(i) : GetRowHeight(i); };
    const RECT nonFixed = {fixedW, fixedH, client.cx, client.cy};

    GridScrollEffect e;
    e.pos = pos;
    switch (code) {
        case GRID_SCROLL_LINEUP:
            // Needs a scrolled-out line before the top-left. The vertical case repaints a strip as
            // tall as that line, just below the fixed rows. Example: at pos 150 with a 20 pixel
            // row above, pos becomes 130 and pixels fixedH to fixedH + 20 are redrawn.
            if (pos > 0 && line > fixedCount) {
                const int step = size(line - 1);
                SetScrollPosition(bar, std::max(0, pos - step));
                e.shift = step;
                if (h) {
                    e.repaint = GridScrollEffect::ALL;
                } else {
                    e.repaint = GridScrollEffect::STRIP;
                    e.rect = RECT{0, fixedH, client.cx, fixedH + step};
                }
            }
            break;
        case GRID_SCROLL_LINEDOWN:
            if (pos < max) {
                const int step = size(line);
                SetScrollPosition(bar, pos + step);
                // If the clamp in SetScrollPosition kept the position where it was, there is no
                // effect. Otherwise the strip uncovered at the far edge is redrawn.
                if (GetScrollPosition(bar) != pos) {
                    e.shift = -step;
                    e.repaint = GridScrollEffect::STRIP;
                    e.rect = h ? RECT{client.cx - step, 0, client.cx, client.cy}
                               : RECT{0, client.cy - step, client.cx, client.cy};
                }
            }
            break;
        case GRID_SCROLL_PAGEUP:
            if (pos > 0) {
                // Page steps move by the visible non-fixed extent, clamped at both ends.
                SetScrollPosition(bar, std::max(0, pos - extent));
                e.repaint = GridScrollEffect::NON_FIXED;
            }
            break;
        case GRID_SCROLL_PAGEDOWN:
            if (pos < max) {
                SetScrollPosition(bar, std::min(max, pos + extent));
                e.repaint = GridScrollEffect::NON_FIXED;
            }
            break;
        case GRID_SCROLL_THUMBPOSITION:
        case GRID_SCROLL_THUMBTRACK:
            // Takes the position the thumb was dragged to, and repaints only if that changed which
            // cell is top-left.
            SetScrollPosition(bar, GetScrollPosition(bar, true));
            if (GetTopLeftNonFixedCell() != topLeft) e.repaint = GridScrollEffect::NON_FIXED;
            break;
        case GRID_SCROLL_TOP:
            if (pos > 0) {
                SetScrollPosition(bar, 0);
                e.repaint = GridScrollEffect::ALL;
            }
            break;
        case GRID_SCROLL_BOTTOM:
            if (pos < max) {
                SetScrollPosition(bar, max);
                e.repaint = GridScrollEffect::ALL;
            }
            break;
        default: break;
    }
    // This rect covers everything to the right of the fixed columns and below the fixed rows.
    if (e.repaint == GridScrollEffect::NON_FIXED) e.rect = nonFixed;
    e.pos = GetScrollPosition(bar);
    e.changed = e.pos != pos;
    OnScrolled(bar, e);
    return e;
}

GridScrollEffect CThemeGridView::OnHScroll(int code) { return Scroll(GRID_BAR_HORZ, code); }

GridScrollEffect CThemeGridView::OnVScroll(int code) { return Scroll(GRID_BAR_VERT, code); }

// Only the vertical bar follows the wheel. Each step is a full Scroll call with its own
// OnScrolled.
GridWheelSteps CThemeGridView::OnMouseWheel(int delta) {
    const GridWheelSteps s = GridWheelToScroll(delta, m_nRowsPerWheelNotch);
    for (int i = 0; i < s.count; ++i) Scroll(GRID_BAR_VERT, s.code);
    return s;
}

// ---- geometry

CThemeGridCellId CThemeGridView::GetTopLeftNonFixedCell() const {
    // Sums widths from the first non-fixed column until the sum reaches the scroll position. The
    // column after the last one summed is the top-left, so a column partly scrolled out counts as
    // gone. Example: with widths 50, 50, 50, position 50 gives the second non-fixed column and
    // position 60 the third. The walk stops at the last column; rows work the same way.
    const int hpos = GetScrollPosition(GRID_BAR_HORZ), vpos = GetScrollPosition(GRID_BAR_VERT);
    int col = m_nFixedCols, right = 0;
    while (right < hpos && col < m_nCols - 1) right += GetColumnWidth(col++);
    int row = m_nFixedRows, bottom = 0;
    while (bottom < vpos && row < m_nRows - 1) bottom += GetRowHeight(row++);
    return CThemeGridCellId(row, col);
}

// Unlike the unobstructed range, this includes the row and column that cross the client edge. When
// all remaining lines fit, the loop ends past the last index and the min brings it back. rect,
// when given, spans from the client origin to the end of the counted cells, capped at the client
// size.
CThemeGridCellRange CThemeGridView::GetVisibleNonFixedCellRange(RECT* rect) const {
    const SIZE client = GetClientSize();
    const CThemeGridCellId tl = GetTopLeftNonFixedCell();
    int bottom = GetFixedRowHeight(), i;
    for (i = tl.row; i < m_nRows; ++i) {
        bottom += GetRowHeight(i);
        if (bottom >= client.cy) break;
    }
    const int maxRow = std::min(i, m_nRows - 1);
    int right = GetFixedColumnWidth(), j;
    for (j = tl.col; j < m_nCols; ++j) {
        right += GetColumnWidth(j);
        if (right >= client.cx) break;
    }
    const int maxCol = std::min(j, m_nCols - 1);
    if (rect)
        *rect = RECT{0, 0, std::min<LONG>(right, client.cx), std::min<LONG>(bottom, client.cy)};
    return CThemeGridCellRange(tl.row, tl.col, maxRow, maxCol);
}

CThemeGridCellRange CThemeGridView::GetUnobstructedNonFixedCellRange() const {
    const SIZE client = GetClientSize();
    const CThemeGridCellId tl = GetTopLeftNonFixedCell();
    int bottom = GetFixedRowHeight(), maxRow = m_nRows - 1;
    for (int i = tl.row; i < m_nRows; ++i) {
        bottom += GetRowHeight(i);
        if (bottom >= client.cy) {
            // A row that ends exactly at the edge counts. A row that runs past the edge is dropped
            // unless it is the top-left row, so the range always holds at least one row. Example:
            // client height 100, fixed height 20 and rows of 30 reach 50, 80 and 110, so the last
            // row is the top-left row + 1. Columns work the same way.
            maxRow = bottom > client.cy && i > tl.row ? i - 1 : i;
            break;
        }
    }
    int right = GetFixedColumnWidth(), maxCol = m_nCols - 1;
    for (int j = tl.col; j < m_nCols; ++j) {
        right += GetColumnWidth(j);
        if (right >= client.cx) {
            maxCol = right > client.cx && j > tl.col ? j - 1 : j;
            break;
        }
    }
    return CThemeGridCellRange(tl.row, tl.col, maxRow, maxCol);
}

// Each axis is resolved separately, so a point can get a valid row with column -1. Fixed lines are
// searched from index 0, the others from the top-left line, and a coordinate on a line's far edge
// belongs to the next line. Example: a fixed column 40 wide and a top-left column 50 wide put x 40
// to 89 in the top-left column and x 90 in the column after it. Points before 0, past the last
// line, or in the fixed area when allowFixed is FALSE give -1.
CThemeGridCellId CThemeGridView::GetCellFromPt(POINT pt, BOOL allowFixed) const {
    const CThemeGridCellId tl = GetTopLeftNonFixedCell();
    const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    // One axis: the line whose accumulated far edge passes the coordinate.
    auto find = [&](int v, int fixedExtent, int fixedCount, int first, int count, bool cols) {
        auto size = [&](int i) { return cols ? GetColumnWidth(i) : GetRowHeight(i); };
        if (v < 0 || (!allowFixed && v < fixedExtent)) return -1;
        int edge = 0;
        if (v < fixedExtent) {
            for (int i = 0; i < fixedCount; ++i) {
                edge += size(i);
                if (edge > v) return i;
            }
            return -1;
        }
        edge = fixedExtent;
        for (int i = first; i < count; ++i) {
            edge += size(i);
            if (edge > v) return i;
        }
        return -1;
    };
    const int col = find(pt.x, fixedW, m_nFixedCols, tl.col, m_nCols, true);
    const int row = find(pt.y, fixedH, m_nFixedRows, tl.row, m_nRows, false);
    return CThemeGridCellId(row, col);
}

// Fails for cells scrolled out before the top-left line. x adds the widths of the fixed columns
// before col and then, for a scrolled column, the widths from the top-left column up to col.
// Example: one fixed column 40 wide, top-left column 5, and col 7 with columns 5 and 6 at 50 and
// 60 give x = 150. Cells past the client edge still get an origin.
BOOL CThemeGridView::GetCellOrigin(int row, int col, POINT* pt) const {
    if (!IsValid(row, col)) return FALSE;
    const CThemeGridCellId tl = GetTopLeftNonFixedCell();
    if ((col >= m_nFixedCols && col < tl.col) || (row >= m_nFixedRows && row < tl.row))
        return FALSE;
    long x = 0, y = 0;
    for (int i = 0; i < std::min(col, m_nFixedCols); ++i) x += GetColumnWidth(i);
    if (col >= m_nFixedCols)
        for (int i = tl.col; i < col; ++i) x += GetColumnWidth(i);
    for (int i = 0; i < std::min(row, m_nFixedRows); ++i) y += GetRowHeight(i);
    if (row >= m_nFixedRows)
        for (int i = tl.row; i < row; ++i) y += GetRowHeight(i);
    if (pt) *pt = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
    return TRUE;
}

BOOL CThemeGridView::GetCellRect(int row, int col, RECT* rect) const {
    POINT o;
    if (!GetCellOrigin(row, col, &o)) return FALSE;
    // right and bottom are the last pixels inside the cell: an origin of 150 and a width of 50
    // give 150 to 199.
    if (rect) *rect = RECT{o.x, o.y, o.x + GetColumnWidth(col) - 1, o.y + GetRowHeight(row) - 1};
    return TRUE;
}

BOOL CThemeGridView::GetTextRect(int row, int col, RECT* rect) const {
    RECT r;
    if (!GetCellRect(row, col, &r)) return FALSE;
    const int imageWidth = GetImageWidth();
    // A non-negative image width means an image list, and a cell with an image starts its text
    // after that image. Without an image list, a cell with an image index of 0 or more reserves
    // the check box width instead.
    if (imageWidth >= 0) {
        if (GetItemImage(row, col) >= 0) r.left += imageWidth + m_nMargin;
    } else if (GetItemImage(row, col) >= 0) {
        r.left += 11 + m_nMargin;  // the drawn check box
    }
    if (rect) *rect = r;
    return TRUE;
}

// Fails when either corner is scrolled out before the top-left line. The rectangle ends on the
// last pixel of the bottom-right cell.
BOOL CThemeGridView::GetCellRangeRect(const CThemeGridCellRange& range, RECT* rect) const {
    POINT a, b;
    if (!GetCellOrigin(range.GetMinRow(), range.GetMinCol(), &a)) return FALSE;
    if (!GetCellOrigin(range.GetMaxRow(), range.GetMaxCol(), &b)) return FALSE;
    if (rect)
        *rect = RECT{a.x, a.y, b.x + GetColumnWidth(range.GetMaxCol()) - 1,
                     b.y + GetRowHeight(range.GetMaxRow()) - 1};
    return TRUE;
}

BOOL CThemeGridView::IsCellVisible(int row, int col) const {
    if (!HasWindow()) return FALSE;
    POINT o;
    if (!GetCellOrigin(row, col, &o)) return FALSE;
    const SIZE client = GetClientSize();
    // Only the origin is tested, so a cell that starts inside the client counts as visible even if
    // it runs past the edge.
    return o.x < client.cx && o.y < client.cy;
}

// Returns the column whose right divider lies near pt. Beyond the capture range from the cell's
// left edge, pt is taken to be at that cell's own right edge; within it, the divider belongs to
// the column on screen to the left. Example: capture range 3, cell origin x 100 and pt.x 102 give
// the column before. With no fixed columns, the first shown column yields -1.
int CThemeGridView::ColumnToSize(POINT pt) const {
    const CThemeGridCellId cell = GetCellFromPt(pt, TRUE);
    POINT o;
    if (!IsValid(cell) || !GetCellOrigin(cell.row, cell.col, &o)) return -1;
    if (pt.x - o.x > m_nResizeCaptureRange) return cell.col;
    // The neighbour on screen: past a scrolled-out stretch it is the last
    // fixed column.
    const CThemeGridCellId tl = GetTopLeftNonFixedCell();
    if (cell.col == tl.col && cell.col > m_nFixedCols) return m_nFixedCols - 1;
    return cell.col - 1;
}

// Same as ColumnToSize, for rows: a divider near a row's top edge belongs to the row above it on
// screen.
int CThemeGridView::RowToSize(POINT pt) const {
    const CThemeGridCellId cell = GetCellFromPt(pt, TRUE);
    POINT o;
    if (!IsValid(cell) || !GetCellOrigin(cell.row, cell.col, &o)) return -1;
    if (pt.y - o.y > m_nResizeCaptureRange) return cell.row;
    const CThemeGridCellId tl = GetTopLeftNonFixedCell();
    if (cell.row == tl.row && cell.row > m_nFixedRows) return m_nFixedRows - 1;
    return cell.row - 1;
}

BOOL CThemeGridView::IsOnColumnDivider(POINT pt) const {
    // Column dividers are only recognised within the height of the fixed rows.
    if (pt.y < 0 || pt.y >= GetFixedRowHeight()) return FALSE;
    const CThemeGridCellId cell = GetCellFromPt(pt, TRUE);
    POINT o;
    if (!IsValid(cell) || !GetCellOrigin(cell.row, cell.col, &o)) return FALSE;
    // The left edge of the first column on screen divides nothing.
    if (pt.x - o.x <= m_nResizeCaptureRange) return ColumnToSize(pt) >= 0;
    // Near the right edge, the divider under the pointer is the cell's own.
    return o.x + GetColumnWidth(cell.col) - pt.x <= m_nResizeCaptureRange;
}

BOOL CThemeGridView::IsOnRowDivider(POINT pt) const {
    // Row dividers are only recognised within the width of the fixed columns, mirroring the column
    // case.
    if (pt.x < 0 || pt.x >= GetFixedColumnWidth()) return FALSE;
    const CThemeGridCellId cell = GetCellFromPt(pt, TRUE);
    POINT o;
    if (!IsValid(cell) || !GetCellOrigin(cell.row, cell.col, &o)) return FALSE;
    if (pt.y - o.y <= m_nResizeCaptureRange) return RowToSize(pt) >= 0;
    return o.y + GetRowHeight(cell.row) - pt.y <= m_nResizeCaptureRange;
}

// ---- focus and selection

CThemeGridCellId CThemeGridView::SetFocusCell(int row, int col) {
    // Moves the focus flag and returns the previous focus cell. An invalid target clears the
    // focus, and the same cell returns at once. Besides the two cells, the fixed cells heading a
    // column or row are redrawn whenever that column or row changes. Focus notices are skipped in
    // list-view notify mode.
    const CThemeGridCellId prev = m_idCurrentCell;
    CThemeGridCellId next(row, col);
    if (!IsValid(next)) next = CThemeGridCellId();
    if (next == prev) return prev;
    if (IsValid(prev)) {
        if (!m_bListViewNotify) NotifyParent(prev.row, prev.col, GRID_NOTIFY_FOCUS_LOST);
        SetItemState(prev.row, prev.col, GetItemState(prev.row, prev.col) & ~GRID_STATE_FOCUSED);
        RedrawCell(prev.row, prev.col);
        if (prev.col != next.col)
            for (int r = 0; r < m_nFixedRows; ++r) RedrawCell(r, prev.col);
        if (prev.row != next.row)
            for (int c = 0; c < m_nFixedCols; ++c) RedrawCell(prev.row, c);
    }
    // m_idCurrentCell changes between the two halves, so the lost notice sees the old focus still
    // set and the gained notice sees the new one.
    m_idCurrentCell = next;
    if (IsValid(next)) {
        SetItemState(next.row, next.col, GetItemState(next.row, next.col) | GRID_STATE_FOCUSED);
        RedrawCell(next.row, next.col);
        if (prev.col != next.col)
            for (int r = 0; r < m_nFixedRows; ++r) RedrawCell(r, next.col);
        if (prev.row != next.row)
            for (int c = 0; c < m_nFixedCols; ++c) RedrawCell(next.row, c);
        if (!m_bListViewNotify) NotifyParent(next.row, next.col, GRID_NOTIFY_FOCUS_GAINED);
    }
    return prev;
}

void CThemeGridView::SelectRange(int minRow, int minCol, int maxRow, int maxCol,
                                 BOOL forceRepaint) {
    // Makes the selection exactly the given rectangle plus the cells kept in m_PrevSelectedCellMap
    // for Ctrl, unless single-row selection is on. Nothing happens while selection is disabled.
    // forceRepaint paints through PaintCellNow instead of RedrawCell.
    if (!m_bEnableSelection) return;
    const auto redraw = [this, forceRepaint](int row, int col) {
        if (forceRepaint)
            PaintCellNow(row, col);
        else
            RedrawCell(row, col);
    };
    const CThemeGridCellRange range(minRow, minCol, maxRow, maxCol);
    // Copies: the setters below change the selected map.
    const std::map<uint64_t, CThemeGridCellId> selected = m_SelectedCellMap;
    for (const auto& e : selected) {
        const CThemeGridCellId c = e.second;
        SetItemState(c.row, c.col, GetItemState(c.row, c.col) & ~GRID_STATE_SELECTED);
        // Cells that stay in the range are not redrawn here, because the loop below selects and
        // redraws them again.
        if (!range.InRange(c.row, c.col)) redraw(c.row, c.col);
    }
    if (!m_bSingleRowSelection) {
        const std::map<uint64_t, CThemeGridCellId> kept = m_PrevSelectedCellMap;
        for (const auto& e : kept) {
            const CThemeGridCellId c = e.second;
            // Kept cells that no longer fit the grid are skipped.
            if (!IsValid(c)) continue;
            SetItemState(c.row, c.col, GetItemState(c.row, c.col) | GRID_STATE_SELECTED);
            redraw(c.row, c.col);
        }
    }
    // An invalid range, such as the all -1 range from ClearSelectionRange, only clears. Cells the
    // kept map has already reselected are skipped, so they are not redrawn twice.
    if (range.IsValid(m_nRows, m_nCols))
        for (int r = minRow; r <= maxRow; ++r)
            for (int c = minCol; c <= maxCol; ++c) {
                const UINT s = GetItemState(r, c);
                if (s & GRID_STATE_SELECTED) continue;
                SetItemState(r, c, s | GRID_STATE_SELECTED);
                redraw(r, c);
            }
}

void CThemeGridView::ClearSelectionRange() {
    // The cells kept for Ctrl go too, or clearing would select them again.
    m_PrevSelectedCellMap.clear();
    SelectRange(-1, -1, -1, -1, FALSE);
    // The focus is dropped as well.
    SetFocusCell(-1, -1);
}

int CThemeGridView::GetSelectedCount() const {
    const CThemeGridCellRange r = GetSelectionRange();
    // Counts every cell in the bounding rectangle, including any unselected cells inside it.
    return r.IsValid(m_nRows, m_nCols) ? r.Count() : 0;
}

CThemeGridCellRange CThemeGridView::GetSelectionRange() const {
    // With no selected cells, this inverted starting range is returned unchanged.
    CThemeGridCellRange r(m_nRows, m_nCols, -1, -1);
    for (const auto& e : m_SelectedCellMap) {
        const CThemeGridCellId c = e.second;
        r.SetMinRow(std::min(r.GetMinRow(), c.row));
        r.SetMinCol(std::min(r.GetMinCol(), c.col));
        r.SetMaxRow(std::max(r.GetMaxRow(), c.row));
        r.SetMaxCol(std::max(r.GetMaxCol(), c.col));
    }
    return r;
}

void CThemeGridView::SelectAllCells() {
    if (!m_bEnableSelection) return;
    SelectRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
}

// The anchor of a range selection: the selection start cell, or the cell
// itself when there is none, kept out of the fixed area.
static CThemeGridCellId Anchor(const CThemeGridCellId& start, const CThemeGridCellId& cell,
                               bool valid, int fixedRows, int fixedCols) {
    CThemeGridCellId a = valid ? start : cell;
    a.row = std::max(a.row, fixedRows);
    a.col = std::max(a.col, fixedCols);
    return a;
}

void CThemeGridView::SelectColumns(const CThemeGridCellId& cell) {
    // Selects whole columns from the anchor's column to the cell's, over all non-fixed rows:
    // anchor column 2 and cell column 5 select columns 2 to 5. A cell in a fixed column is
    // ignored.
    if (!m_bEnableSelection || !IsValid(cell) || cell.col < m_nFixedCols) return;
    const CThemeGridCellId a = Anchor(m_SelectionStartCell, cell, IsValid(m_SelectionStartCell),
                                      m_nFixedRows, m_nFixedCols);
    SelectRange(m_nFixedRows, std::min(a.col, cell.col), m_nRows - 1, std::max(a.col, cell.col));
}

void CThemeGridView::SelectRows(const CThemeGridCellId& cell) {
    if (!m_bEnableSelection || !IsValid(cell) || cell.row < m_nFixedRows) return;
    // In list mode with single-row selection, only the cell's row is selected and the anchor is
    // ignored.
    if (m_bListMode && m_bSingleRowSelection) {
        SelectRange(cell.row, m_nFixedCols, cell.row, m_nCols - 1);
        return;
    }
    const CThemeGridCellId a = Anchor(m_SelectionStartCell, cell, IsValid(m_SelectionStartCell),
                                      m_nFixedRows, m_nFixedCols);
    SelectRange(std::min(a.row, cell.row), m_nFixedCols, std::max(a.row, cell.row), m_nCols - 1);
}

void CThemeGridView::SelectCells(const CThemeGridCellId& cell) {
    if (!m_bEnableSelection || !IsValid(cell) || IsCellFixed(cell.row, cell.col)) return;
    const CThemeGridCellId a = Anchor(m_SelectionStartCell, cell, IsValid(m_SelectionStartCell),
                                      m_nFixedRows, m_nFixedCols);
    // Selects the rectangle between the anchor and the cell, repainted without forcing.
    SelectRange(std::min(a.row, cell.row), std::min(a.col, cell.col), std::max(a.row, cell.row),
                std::max(a.col, cell.col), FALSE);
}

void CThemeGridView::OnDragSelect(const CThemeGridCellId& cell) {
    // Extends the selection to cell according to the current mouse mode. Any other mode does
    // nothing, so callers set m_MouseMode first.
    switch (m_MouseMode) {
        case GRID_MOUSE_SELECT_ALL: SelectAllCells(); break;
        case GRID_MOUSE_SELECT_COL: SelectColumns(cell); break;
        case GRID_MOUSE_SELECT_ROW: SelectRows(cell); break;
        case GRID_MOUSE_SELECT_CELLS: SelectCells(cell); break;
        default: break;
    }
}

void CThemeGridView::ScrollIntoView(int row, int col) {
    // Scrolls one line for each line between the visible range's far edge and the target, with the
    // range measured once before scrolling. Example: visible columns 3 to 6 and target 9 give
    // three LINEDOWN steps. Afterwards, one more step is taken when the cell still crosses the
    // right or bottom edge. A fixed or out-of-range index leaves that bar alone.
    const CThemeGridCellRange vis = GetVisibleNonFixedCellRange();
    if (col >= m_nFixedCols && col < m_nCols) {
        for (int i = vis.GetMaxCol(); i < col; ++i) Scroll(GRID_BAR_HORZ, GRID_SCROLL_LINEDOWN);
        for (int i = col; i < vis.GetMinCol(); ++i) Scroll(GRID_BAR_HORZ, GRID_SCROLL_LINEUP);
    }
    if (row >= m_nFixedRows && row < m_nRows) {
        for (int i = vis.GetMaxRow(); i < row; ++i) Scroll(GRID_BAR_VERT, GRID_SCROLL_LINEDOWN);
        for (int i = row; i < vis.GetMinRow(); ++i) Scroll(GRID_BAR_VERT, GRID_SCROLL_LINEUP);
    }
    RECT r;
    if (!GetCellRect(row, col, &r)) return;
    const SIZE client = GetClientSize();
    if (r.right >= client.cx) Scroll(GRID_BAR_HORZ, GRID_SCROLL_LINEDOWN);
    if (r.bottom >= client.cy) Scroll(GRID_BAR_VERT, GRID_SCROLL_LINEDOWN);
}

// ---- mouse

int CThemeGridView::PressMode(POINT pt, UINT mods, bool hadFocus) const {
    // Reports, without changing any state, the mouse mode a left press at pt leads to. It runs the
    // checks OnLButtonDown makes, in the same order: focused cell, drag of a selected cell,
    // divider, header row, header column, then an ordinary cell. When edit on double-click is off,
    // an ordinary cell gives GRID_MOUSE_PREPARE_EDIT, where OnLButtonDown ends after its second
    // pass.
    const CThemeGridCellId cell = GetCellFromPt(pt, TRUE);
    if (!IsValid(cell)) return m_MouseMode;
    if (cell == m_idCurrentCell) return GRID_MOUSE_PREPARE_EDIT;
    int mode = m_MouseMode;
    if (m_bAllowDragAndDrop && hadFocus && IsCellSelected(cell.row, cell.col))
        return GRID_MOUSE_PREPARE_DRAG;
    if (mode == GRID_MOUSE_NOTHING) {
        if (m_bAllowColumnResize && IsOnColumnDivider(pt))
            mode = GRID_MOUSE_OVER_COL_DIVIDE;
        else if (m_bAllowRowResize && IsOnRowDivider(pt))
            mode = GRID_MOUSE_OVER_ROW_DIVIDE;
    }
    if (mode == GRID_MOUSE_OVER_COL_DIVIDE) return GRID_MOUSE_SIZING_COL;
    if (mode == GRID_MOUSE_OVER_ROW_DIVIDE) return GRID_MOUSE_SIZING_ROW;
    if (mode != GRID_MOUSE_NOTHING) return mode;
    (void)mods;
    if (cell.row < m_nFixedRows) {
        if (!m_bSortOnClick) return GRID_MOUSE_NOTHING;
        return cell.col < m_nFixedCols ? GRID_MOUSE_SELECT_ALL : GRID_MOUSE_SELECT_COL;
    }
    if (cell.col < m_nFixedCols) return GRID_MOUSE_SELECT_ROW;
    if (!m_bEditOnDblClick) return GRID_MOUSE_PREPARE_EDIT;
    return m_bListMode ? GRID_MOUSE_SELECT_ROW : GRID_MOUSE_SELECT_CELLS;
}

void CThemeGridView::OnLButtonDown(POINT pt, UINT mods, bool hadFocus) {
    // The press point and cell are kept for OnMouseMove, OnLButtonUp and OnLButtonDblClk.
    m_LeftClickDownPoint = pt;
    m_LeftClickDownCell = GetCellFromPt(pt, TRUE);
    const CThemeGridCellId cell = m_LeftClickDownCell;
    m_LastMousePoint = pt;
    if (!IsValid(cell)) return;
    // Shift extends from the focus cell, when there is one.
    m_SelectionStartCell =
        (mods & GRID_MOD_SHIFT) && IsValid(m_idCurrentCell) ? m_idCurrentCell : cell;
    // A press on the focused cell only arms an edit, which OnLButtonUp starts on release.
    if (cell == m_idCurrentCell) {
        m_MouseMode = GRID_MOUSE_PREPARE_EDIT;
        return;
    }
    if (m_MouseMode != GRID_MOUSE_OVER_ROW_DIVIDE && m_MouseMode != GRID_MOUSE_OVER_COL_DIVIDE) {
        // Clearing first makes the second call see an invalid previous cell, so the header cells
        // of both the new row and the new column are redrawn. A press on a fixed cell focuses the
        // first non-fixed cell of its line. While a divider hover mode is set, the focus is left
        // alone.
        SetFocusCell(-1, -1);
        SetFocusCell(std::max(cell.row, m_nFixedRows), std::max(cell.col, m_nFixedCols));
    }
    // A press on a selected cell when the window already had focus prepares a drag: the next move
    // starts it, and a release without moving clears the selection.
    if (m_bAllowDragAndDrop && hadFocus && IsCellSelected(cell.row, cell.col)) {
        m_MouseMode = GRID_MOUSE_PREPARE_DRAG;
        return;
    }
    if (m_MouseMode == GRID_MOUSE_NOTHING) {
        if (m_bAllowColumnResize && IsOnColumnDivider(pt))
            m_MouseMode = GRID_MOUSE_OVER_COL_DIVIDE;
        else if (m_bAllowRowResize && IsOnRowDivider(pt))
            m_MouseMode = GRID_MOUSE_OVER_ROW_DIVIDE;
    }
    if (m_MouseMode == GRID_MOUSE_OVER_COL_DIVIDE) {
        m_MouseMode = GRID_MOUSE_SIZING_COL;
        m_nSizingLine = ColumnToSize(pt);
    } else if (m_MouseMode == GRID_MOUSE_OVER_ROW_DIVIDE) {
        m_MouseMode = GRID_MOUSE_SIZING_ROW;
        m_nSizingLine = RowToSize(pt);
    } else if (m_MouseMode == GRID_MOUSE_NOTHING) {
        // Ctrl keeps the current selection, so SelectRange adds the new one to it; otherwise the
        // current selection is replaced.
        if (mods & GRID_MOD_CTRL)
            m_PrevSelectedCellMap = m_SelectedCellMap;
        else
            m_PrevSelectedCellMap.clear();
        // A press in the header row notifies the parent, then sorts and selects the column when
        // sort-on-click is on. A press in a fixed column selects the row.
        if (cell.row < m_nFixedRows) {
            if (!m_bListViewNotify) NotifyParent(cell.row, cell.col, GRID_NOTIFY_HEADER_PRESSED);
            OnHeaderRowClick(cell);
        } else if (cell.col < m_nFixedCols) {
            OnHeaderColumnClick(cell);
        } else {
            // The mode is set first because OnDragSelect dispatches on it.
            m_MouseMode = m_bListMode ? GRID_MOUSE_SELECT_ROW : GRID_MOUSE_SELECT_CELLS;
            OnDragSelect(cell);
            // One click both focuses and, on release, edits.
            if (!m_bEditOnDblClick) OnLButtonDown(pt, mods, hadFocus);
        }
    }
    m_LastMousePoint = pt;
}

void CThemeGridView::OnHeaderRowClick(const CThemeGridCellId& cell) {
    // Does nothing unless sort-on-click is on. A press in the corner selects everything; elsewhere
    // in the header row it selects the column.
    if (!IsValid(cell) || !m_bSortOnClick) return;
    OnHeaderSort(cell.col);
    m_MouseMode = cell.col < m_nFixedCols ? GRID_MOUSE_SELECT_ALL : GRID_MOUSE_SELECT_COL;
    OnDragSelect(cell);
}

void CThemeGridView::OnHeaderColumnClick(const CThemeGridCellId& cell) {
    if (!IsValid(cell)) return;
    m_MouseMode = cell.row < m_nFixedRows ? GRID_MOUSE_SELECT_ALL : GRID_MOUSE_SELECT_ROW;
    OnDragSelect(cell);
}

void CThemeGridView::OnMouseMove(POINT pt, bool leftButton) {
    const SIZE client = GetClientSize();
    const bool inside = pt.x >= 0 && pt.y >= 0 && pt.x < client.cx && pt.y < client.cy;
    // Moves outside the client area are ignored, except while dragging.
    if (m_MouseMode != GRID_MOUSE_DRAGGING && !inside) return;
    // Without the left button, or with no operation under way, only the hover state is updated. A
    // divider under the pointer sets the over-divider mode, which the next press turns into
    // resizing.
    if (!leftButton || m_MouseMode == GRID_MOUSE_NOTHING) {
        if (m_bAllowColumnResize && IsOnColumnDivider(pt))
            m_MouseMode = GRID_MOUSE_OVER_COL_DIVIDE;
        else if (m_bAllowRowResize && IsOnRowDivider(pt))
            m_MouseMode = GRID_MOUSE_OVER_ROW_DIVIDE;
        else
            m_MouseMode = GRID_MOUSE_NOTHING;
        m_LastMousePoint = pt;
        return;
    }
    // Moves after a press outside any cell do nothing.
    if (!IsValid(m_LeftClickDownCell)) {
        m_LastMousePoint = pt;
        return;
    }
    switch (m_MouseMode) {
        case GRID_MOUSE_SELECT_COL:
        case GRID_MOUSE_SELECT_ROW:
        case GRID_MOUSE_SELECT_CELLS: {
            const CThemeGridCellId cell = GetCellFromPt(pt, TRUE);
            // The selection extends only when the pointer reaches a new cell. The focus follows
            // the pointer into non-fixed cells, while the anchor in m_SelectionStartCell stays
            // put.
            if (IsValid(cell) && cell != m_idCurrentCell) {
                OnDragSelect(cell);
                if (!IsCellFixed(cell.row, cell.col)) SetFocusCell(cell);
            }
            break;
        }
        // The first move after a press on a selected cell starts the drag.
        case GRID_MOUSE_PREPARE_DRAG: OnBeginDrag(); break;
        default: break;
    }
    m_LastMousePoint = pt;
}

void CThemeGridView::OnLButtonUp(POINT pt) {
    switch (m_MouseMode) {
        case GRID_MOUSE_PREPARE_EDIT:
            StartCellEdit(m_idCurrentCell.row, m_idCurrentCell.col, GRID_EDIT_MOUSE_KEY);
            break;
        // A press on a selected cell that is released without starting a drag clears the
        // selection.
        case GRID_MOUSE_PREPARE_DRAG: ClearSelectionRange(); break;
        case GRID_MOUSE_SIZING_COL: {
            POINT o;
            // A resize applies only when the pointer moved. The new width runs from the column's
            // left edge to the release point and is never below 0; the edge is measured in the
            // last fixed row, or row 0 when there are none. Example: left edge 120 and release at
            // x 200 give 80. If no origin is found, nothing changes.
            if ((pt.x != m_LeftClickDownPoint.x || pt.y != m_LeftClickDownPoint.y) &&
                GetCellOrigin(std::max(m_nFixedRows - 1, 0), m_nSizingLine, &o)) {
                SetColumnWidth(m_nSizingLine, std::max<int>(0, pt.x - o.x));
                UpdateScrollBars();
                InvalidateAll();
            }
            break;
        }
        case GRID_MOUSE_SIZING_ROW: {
            POINT o;
            if ((pt.x != m_LeftClickDownPoint.x || pt.y != m_LeftClickDownPoint.y) &&
                GetCellOrigin(m_nSizingLine, std::max(m_nFixedCols - 1, 0), &o)) {
                SetRowHeight(m_nSizingLine, std::max<int>(0, pt.y - o.y));
                UpdateScrollBars();
                InvalidateAll();
            }
            break;
        }
        default: break;
    }
    // Every release ends the mouse operation and the resize, then tells the parent about the
    // release on the focused cell.
    m_MouseMode = GRID_MOUSE_NOTHING;
    m_nSizingLine = -1;
    if (IsValid(m_idCurrentCell))
        NotifyParent(m_idCurrentCell.row, m_idCurrentCell.col,
                     m_bListViewNotify ? GRID_NOTIFY_LV_LBUTTON_UP : GRID_NOTIFY_LBUTTON_UP);
}

// ---- keyboard and editing

BOOL CThemeGridView::OnKeyDown(UINT key, UINT mods) {
    // Keys do nothing without a focus cell. Ctrl shortcuts run first, and the key then still goes
    // through the switch below.
    if (!IsValid(m_idCurrentCell)) return FALSE;
    const bool shift = (mods & GRID_MOD_SHIFT) != 0;
    if (mods & GRID_MOD_CTRL) {
        if (key == 'A') SelectAllCells();
        if (key == 'C' || key == 'V' || key == 'X') OnEditKey(key);
    }
    const CThemeGridCellId focus = m_idCurrentCell;
    CThemeGridCellId next = focus;
    int stepBar = -1, stepCode = 0, setH = -2;  // the extra step once scrolled in view
    // setH requests a horizontal scroll after a wrap: 0 goes to the far left, -1 to the far right,
    // and -2 means none.
    switch (key) {
        // Tab moves right and wraps to the first non-fixed column of the next row; Shift+Tab does
        // the reverse. At the grid's last or first cell it returns FALSE.
        case GRID_KEY_TAB:
            if (!shift) {
                if (next.col < m_nCols - 1) {
                    next.col++;
                    stepBar = GRID_BAR_HORZ, stepCode = GRID_SCROLL_LINEDOWN;
                } else if (next.row < m_nRows - 1) {
                    next.row++;
                    next.col = m_nFixedCols;
                    stepBar = GRID_BAR_VERT, stepCode = GRID_SCROLL_LINEDOWN, setH = 0;
                } else {
                    return FALSE;
                }
            } else {
                if (next.col > m_nFixedCols) {
                    next.col--;
                    stepBar = GRID_BAR_HORZ, stepCode = GRID_SCROLL_LINEUP;
                } else if (next.row > m_nFixedRows) {
                    next.row--;
                    next.col = m_nCols - 1;
                    stepBar = GRID_BAR_VERT, stepCode = GRID_SCROLL_LINEUP, setH = -1;
                } else {
                    return FALSE;
                }
            }
            break;
        case GRID_KEY_LEFT:
            // Arrow keys stop at the grid's edges, but the scroll step is still recorded.
            if (next.col > m_nFixedCols) next.col--;
            stepBar = GRID_BAR_HORZ, stepCode = GRID_SCROLL_LINEUP;
            break;
        case GRID_KEY_RIGHT:
            if (next.col < m_nCols - 1) next.col++;
            stepBar = GRID_BAR_HORZ, stepCode = GRID_SCROLL_LINEDOWN;
            break;
        case GRID_KEY_UP:
            if (next.row > m_nFixedRows) next.row--;
            stepBar = GRID_BAR_VERT, stepCode = GRID_SCROLL_LINEUP;
            break;
        case GRID_KEY_DOWN:
            if (next.row < m_nRows - 1) next.row++;
            stepBar = GRID_BAR_VERT, stepCode = GRID_SCROLL_LINEDOWN;
            break;
        case GRID_KEY_PRIOR: {
            // Scrolls a page first, then moves the focus by as many rows as the top row moved.
            // Example: a top row of 40 becoming 25 takes the focus from 45 to 30. When the view
            // did not move, the focus jumps to the first non-fixed row.
            const int before = GetTopLeftNonFixedCell().row;
            Scroll(GRID_BAR_VERT, GRID_SCROLL_PAGEUP);
            const int moved = before - GetTopLeftNonFixedCell().row;
            next.row = moved > 0 ? std::max(m_nFixedRows, next.row - moved) : m_nFixedRows;
            break;
        }
        case GRID_KEY_NEXT: {
            // Mirrors Page Up, jumping to the last row when the view is already at the bottom.
            const int before = GetTopLeftNonFixedCell().row;
            Scroll(GRID_BAR_VERT, GRID_SCROLL_PAGEDOWN);
            const int moved = GetTopLeftNonFixedCell().row - before;
            next.row = moved > 0 ? std::min(m_nRows - 1, next.row + moved) : m_nRows - 1;
            break;
        }
        case GRID_KEY_HOME:
            // Home and End keep the column and go to the first non-fixed row or the last row.
            Scroll(GRID_BAR_VERT, GRID_SCROLL_TOP);
            next.row = m_nFixedRows;
            break;
        case GRID_KEY_END:
            Scroll(GRID_BAR_VERT, GRID_SCROLL_BOTTOM);
            next.row = m_nRows - 1;
            break;
        case GRID_KEY_DELETE:
            // Delete clears an editable cell with the same changing and changed notices as an
            // edit, and marks it modified. It returns TRUE even for a cell that is not editable.
            if (IsCellEditable(focus.row, focus.col)) {
                NotifyParent(focus.row, focus.col, GRID_NOTIFY_TEXT_CHANGING);
                SetItemText(focus.row, focus.col, "");
                SetModified(TRUE, focus.row, focus.col);
                NotifyParent(focus.row, focus.col, GRID_NOTIFY_TEXT_CHANGED);
                RedrawCell(focus.row, focus.col);
            }
            return TRUE;
        default: return FALSE;
    }
    if (next != focus) {
        // With no mouse operation under way, the selection follows the key. It restarts at the new
        // cell, or with Shift it extends from m_SelectionStartCell; Tab always restarts. The mode
        // is set only for the OnDragSelect call and then restored.
        if (m_MouseMode == GRID_MOUSE_NOTHING) {
            m_PrevSelectedCellMap.clear();
            m_MouseMode = m_bListMode ? GRID_MOUSE_SELECT_ROW : GRID_MOUSE_SELECT_CELLS;
            if (!shift || key == GRID_KEY_TAB) m_SelectionStartCell = next;
            OnDragSelect(next);
            m_MouseMode = GRID_MOUSE_NOTHING;
        }
        SetFocusCell(next);
        // Only when the new cell is out of view: scroll it in, apply the horizontal reset after a
        // Tab wrap so the new row shows from its start or end, take the extra step, and repaint.
        if (!IsCellVisible(next.row, next.col)) {
            ScrollIntoView(next.row, next.col);
            if (setH == 0) SetScrollPosition(GRID_BAR_HORZ, 0);
            if (setH == -1) SetScrollPosition(GRID_BAR_HORZ, GetScrollMax(GRID_BAR_HORZ));
            if (stepBar >= 0) Scroll(stepBar, stepCode);
            InvalidateAll();
        }
    }
    return TRUE;
}

void CThemeGridView::OnChar(UINT ch, UINT mods) {
    // Typing starts an edit of the focused cell with the typed character. This is skipped with
    // Ctrl or during a mouse operation, and Tab is skipped when m_bHandleTabKey is set.
    if ((mods & GRID_MOD_CTRL) || m_MouseMode != GRID_MOUSE_NOTHING) return;
    if (ch == '\t' && m_bHandleTabKey) return;
    StartCellEdit(m_idCurrentCell.row, m_idCurrentCell.col, ch);
}

void CThemeGridView::StartCellEdit(int row, int col, UINT key) {
    // Nothing to edit leaves the view where it is.
    if (!IsValid(row, col) || !IsCellEditable(row, col)) return;
    // The cell is scrolled in first, and its origin must then lie in the client for the edit to
    // start.
    ScrollIntoView(row, col);
    RECT r;
    if (!IsCellVisible(row, col) || !GetCellRect(row, col, &r)) return;
    NotifyParent(row, col, GRID_NOTIFY_TEXT_CHANGING);
    // A check box column toggles the image instead of opening an editor: 0 becomes 1 and any other
    // index becomes 0. The changing notice has already been sent in both cases.
    if (IsCheckBoxColumn(col)) {
        SetItemImage(row, col, GetItemImage(row, col) == 0 ? 1 : 0);
        RedrawCell(row, col);
        return;
    }
    OpenCellEditor(row, col, key);
}

void CThemeGridView::OnLButtonDblClk(POINT pt) {
    // A double-click on a divider fits that column or row to its text, and repaints only when the
    // fit returns non-zero.
    if (m_MouseMode == GRID_MOUSE_OVER_COL_DIVIDE) {
        if (FitColumnToText(ColumnToSize(pt))) InvalidateAll();
    } else if (m_MouseMode == GRID_MOUSE_OVER_ROW_DIVIDE) {
        if (FitRowToText(RowToSize(pt))) InvalidateAll();
    } else if (m_MouseMode == GRID_MOUSE_NOTHING) {
        // Otherwise, if the press was on a non-fixed cell, the parent is notified and the focused
        // cell is edited. In list mode, a double-click on a data row's fixed column edits that
        // cell.
        const CThemeGridCellId down = m_LeftClickDownCell;
        if (IsValid(down) && !IsCellFixed(down.row, down.col)) {
            if (IsValid(m_idCurrentCell)) {
                NotifyParent(
                    m_idCurrentCell.row, m_idCurrentCell.col,
                    m_bListViewNotify ? GRID_NOTIFY_LV_LBUTTON_DBLCLK : GRID_NOTIFY_LBUTTON_DBLCLK);
                StartCellEdit(m_idCurrentCell.row, m_idCurrentCell.col, GRID_EDIT_MOUSE_KEY);
            }
        } else if (m_bListMode) {
            const CThemeGridCellId cell = GetCellFromPt(pt, TRUE);
            if (IsValid(cell) && cell.row >= m_nFixedRows && cell.col < m_nFixedCols)
                StartCellEdit(cell.row, cell.col, GRID_EDIT_MOUSE_KEY);
        }
    }
}

void CThemeGridView::OnRButtonDown(POINT pt) {
    const CThemeGridCellId cell = GetCellFromPt(pt, TRUE);
    if (!IsValid(cell)) return;
    // Drops the whole selection and the focus, then focuses the pressed cell, fixed cells
    // included. The down notice is sent only outside list-view notify mode; the up and
    // double-click notices below are sent only inside it.
    ClearSelectionRange();
    SetFocusCell(cell);
    if (!m_bListViewNotify) NotifyParent(cell.row, cell.col, GRID_NOTIFY_RBUTTON_DOWN);
}

void CThemeGridView::OnRButtonUp(POINT pt) {
    const CThemeGridCellId cell = GetCellFromPt(pt, TRUE);
    if (!IsValid(cell)) return;
    ClearSelectionRange();
    if (m_bListViewNotify) NotifyParent(cell.row, cell.col, GRID_NOTIFY_LV_RBUTTON_UP);
}

void CThemeGridView::OnRButtonDblClk(POINT pt) {
    const CThemeGridCellId cell = GetCellFromPt(pt, TRUE);
    if (!IsValid(cell)) return;
    ClearSelectionRange();
    if (m_bListViewNotify) NotifyParent(cell.row, cell.col, GRID_NOTIFY_LV_RBUTTON_DBLCLK);
}

void CThemeGridView::OnAutoScrollTimer(POINT cursor) {
    const SIZE client = GetClientSize();
    // A pointer outside the client does nothing.
    if (cursor.x < 0 || cursor.y < 0 || cursor.x >= client.cx || cursor.y >= client.cy) return;
    const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    // Steps one line toward the header the pointer rests over. Over the fixed rows, the focus
    // moves up through OnKeyDown, which scrolls it into view, and the selection extends to the
    // cell just below the headers at the pointer's x. Over the fixed columns, it moves left
    // instead. The fixed rows are tested first, so the corner counts as above. OnKeyDown leaves
    // the selection alone only while m_MouseMode is not GRID_MOUSE_NOTHING.
    if (cursor.y < fixedH) {
        OnKeyDown(GRID_KEY_UP, 0);
        const POINT pt = {std::max<LONG>(0, std::min<LONG>(cursor.x, client.cx - 1)), fixedH + 1};
        OnDragSelect(GetCellFromPt(pt, TRUE));
    } else if (cursor.x < fixedW) {
        OnKeyDown(GRID_KEY_LEFT, 0);
        const POINT pt = {fixedW + 1, std::max<LONG>(0, std::min<LONG>(cursor.y, client.cy - 1))};
        OnDragSelect(GetCellFromPt(pt, TRUE));
    }
}

CThemeGridCellId CThemeGridView::FindNextCell(const CThemeGridCellId& start, UINT flags) const {
    // A cell matches when it has any of these state bits set in flags; other bits of flags play no
    // part in matching. If nothing matches, the result is an invalid id.
    const UINT bits = flags & (GRID_STATE_DROPHILITED | GRID_STATE_FOCUSED | GRID_STATE_SELECTED |
                               GRID_STATE_READONLY | GRID_STATE_MODIFIED);
    auto match = [&](int r, int c) { return (GetItemState(r, c) & bits) != 0; };
    const UINT dir = flags & GRID_FIND_ALL;
    // GRID_FIND_ALL is the mask of direction bits. When flags carry all of them, the scan runs
    // forward row by row, with later rows starting at the first non-fixed column; GRID_FIND_AREA
    // keeps the start column for every row. A start row or column below 1 begins at the first
    // non-fixed line; otherwise the search begins just right of the start. Example: start (3, 4)
    // tries (3, 5) onward, then row 4 from its first non-fixed column.
    if (dir == GRID_FIND_ALL || dir == GRID_FIND_AREA) {
        const int row0 = start.row < 1 ? m_nFixedRows : start.row;
        const int col0 = start.col < 1 ? m_nFixedCols : start.col + 1;
        for (int r = row0; r < m_nRows; ++r)
            for (int c = r == row0 || dir == GRID_FIND_AREA ? col0 : m_nFixedCols; c < m_nCols; ++c)
                if (match(r, c)) return CThemeGridCellId(r, c);
        return CThemeGridCellId();
    }
    // The directional searches need a valid start. They scan its column or row outward, excluding
    // the start and stopping at the fixed lines. Only the first set direction counts, in the order
    // above, below, left, right.
    if (!IsValid(start)) return CThemeGridCellId();
    if (flags & GRID_FIND_ABOVE) {
        for (int r = start.row - 1; r >= m_nFixedRows; --r)
            if (match(r, start.col)) return CThemeGridCellId(r, start.col);
    } else if (flags & GRID_FIND_BELOW) {
        for (int r = std::max(start.row + 1, m_nFixedRows); r < m_nRows; ++r)
            if (match(r, start.col)) return CThemeGridCellId(r, start.col);
    } else if (flags & GRID_FIND_LEFT) {
        for (int c = start.col - 1; c >= m_nFixedCols; --c)
            if (match(start.row, c)) return CThemeGridCellId(start.row, c);
    } else if (flags & GRID_FIND_RIGHT) {
        for (int c = std::max(start.col + 1, m_nFixedCols); c < m_nCols; ++c)
            if (match(start.row, c)) return CThemeGridCellId(start.row, c);
    }
    return CThemeGridCellId();
}
