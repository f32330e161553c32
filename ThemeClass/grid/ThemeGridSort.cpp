/*
 * Sorts the grid's rows on one column. The public sorts check the column and the row range, clear
 * the selection and focus, and then run GridQuickSort with the column's text or item data as the
 * key. GridSwapRows moves whole rows, together with their heights. The whole-body sorts start
 * below the fixed rows and report success without sorting when there are no body rows.
 * GridNextSortOrder steps the order through header clicks.
 */
#include "ThemeClass/grid/ThemeGridSort.h"

#include <cstring>

int GridCompareText(const CString& a, const CString& b) {
    const int na = a.GetLength(), nb = b.GetLength();
    // memcmp compares the shared prefix by unsigned bytes. "abc" before "abd" is decided there;
    // for "ab" against "abc" the prefix is equal, so the shorter string comes first.
    const int r = std::memcmp(static_cast<LPCTSTR>(a), static_cast<LPCTSTR>(b),
                              static_cast<size_t>(na < nb ? na : nb));
    if (r != 0) return r;
    return na < nb ? -1 : na > nb ? 1 : 0;
}

void GridSwapRows(CThemeGridModel& grid, int row1, int row2) {
    if (row1 == row2) return;
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
        CThemeGridCell* a = grid.GetCell(row1, c);
        CThemeGridCell* b = grid.GetCell(row2, c);
        grid.SetCell(row1, c, b);
        grid.SetCell(row2, c, a);
    }
    // The heights are swapped with the cells so that each row keeps its own height.
    const int h1 = grid.GetRowHeight(row1);
    grid.SetRowHeight(row1, grid.GetRowHeight(row2));
    grid.SetRowHeight(row2, h1);
}

void GridResetForSort(CThemeGridView& grid) {
    grid.ClearSelectedCells();
    // A focus of -1, -1 means that no cell has the focus.
    grid.SetFocusCell(-1, -1);
}

namespace {

// The rows low..high to sort, or FALSE when they are not rows of the grid.
BOOL CheckSortRange(const CThemeGridModel& grid, int col, int low, int* high) {
    if (col < 0 || col >= grid.GetColumnCount()) return FALSE;
    // A high of -1 becomes the last row before it is checked; a low above high passes the check
    // and sorts nothing.
    if (*high == -1) *high = grid.GetRowCount() - 1;
    if (low < 0 || *high >= grid.GetRowCount()) return FALSE;
    return TRUE;
}

}  // namespace

BOOL GridSortRowsByText(CThemeGridView& grid, int col, BOOL ascending, int low, int high) {
    if (!CheckSortRange(grid, col, low, &high)) return FALSE;
    GridResetForSort(grid);
    GridQuickSort<CString>(
        low, high, ascending != FALSE, [&](int row) { return grid.GetCellText(row, col); },
        GridCompareText, [&](int r1, int r2) { GridSwapRows(grid, r1, r2); });
    return TRUE;
}

BOOL GridSortRowsByCallback(CThemeGridView& grid, GridCompareFn compare, int col, BOOL ascending,
                            LPARAM sortParam, int low, int high) {
    if (!compare || !CheckSortRange(grid, col, low, &high)) return FALSE;
    GridResetForSort(grid);
    GridQuickSort<LPARAM>(
        low, high, ascending != FALSE, [&](int row) { return grid.GetItemData(row, col); },
        [&](LPARAM a, LPARAM b) { return compare(a, b, sortParam); },
        [&](int r1, int r2) { GridSwapRows(grid, r1, r2); });
    return TRUE;
}

BOOL GridSortRowsByText(CThemeGridView& grid, int col, BOOL ascending) {
    GridResetForSort(grid);
    // With no body rows there is nothing to sort; the result only says whether the column exists,
    // and the selection has already been cleared.
    if (grid.GetFixedRowCount() >= grid.GetRowCount())
        return col >= 0 && col < grid.GetColumnCount();
    return GridSortRowsByText(grid, col, ascending, grid.GetFixedRowCount(), -1);
}

BOOL GridSortRowsByCallback(CThemeGridView& grid, GridCompareFn compare, int col, BOOL ascending,
                            LPARAM sortParam) {
    GridResetForSort(grid);
    if (grid.GetFixedRowCount() >= grid.GetRowCount())
        return compare && col >= 0 && col < grid.GetColumnCount();
    return GridSortRowsByCallback(grid, compare, col, ascending, sortParam, grid.GetFixedRowCount(),
                                  -1);
}

void GridNextSortOrder(int clickedCol, int* sortCol, BOOL* ascending) {
    // With sortCol 2 ascending, a click on 2 makes the sort descending, and a click on 3 makes
    // sortCol 3 ascending.
    if (clickedCol == *sortCol) {
        *ascending = !*ascending;
    } else {
        *sortCol = clickedCol;
        *ascending = TRUE;
    }
}
