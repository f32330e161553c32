// The grid's sorts and the header press that sorts by a column.
#include "ThemeClass/grid/ThemeGrid.h"

// Repaints only when GridSortRowsByText reports success, so a failed sort leaves the screen as it
// was. Every overload below follows the same pattern.
BOOL CThemeGrid::SortRowsByText(int nCol, BOOL bAscending) {
    const BOOL ok = GridSortRowsByText(*this, nCol, bAscending);
    if (ok) InvalidateAll();
    return ok;
}

// Same, but the sort is limited to the rows nLow through nHigh.
BOOL CThemeGrid::SortRowsByText(int nCol, BOOL bAscending, int nLow, int nHigh) {
    const BOOL ok = GridSortRowsByText(*this, nCol, bAscending, nLow, nHigh);
    if (ok) InvalidateAll();
    return ok;
}

BOOL CThemeGrid::SortRowsByCallback(GridCompareFn pfnCompare, int nCol, BOOL bAscending,
                                    LPARAM lParam) {
    const BOOL ok = GridSortRowsByCallback(*this, pfnCompare, nCol, bAscending, lParam);
    if (ok) InvalidateAll();
    return ok;
}

BOOL CThemeGrid::SortRowsByCallback(GridCompareFn pfnCompare, int nCol, BOOL bAscending,
                                    LPARAM lParam, int nLow, int nHigh) {
    const BOOL ok =
        GridSortRowsByCallback(*this, pfnCompare, nCol, bAscending, lParam, nLow, nHigh);
    if (ok) InvalidateAll();
    return ok;
}

// Shows the wait cursor during the sort and restores the previous one afterwards.
// GridNextSortOrder rewrites m_nSortColumn and m_bAscending from the pressed column, and the sort
// then reads them. The repaint after the sort also runs when the sort fails.
void CThemeGrid::OnHeaderSort(int col) {
    HCURSOR hOld = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    GridNextSortOrder(col, &m_nSortColumn, &m_bAscending);
    SortRowsByText(m_nSortColumn, m_bAscending);
    InvalidateAll();
    ::SetCursor(hOld);
}
