/*
 * Lays the grid out on printed pages. GridLayoutPages widens the grid's total width by the two
 * side margins to get the logical page, takes its height from the paper's aspect ratio, and splits
 * the body rows greedily into pages, storing only each page's first row. GridPageRows turns a page
 * number into a row range from those stored starts. GridMulDiv does the rounded scaling without
 * overflowing a long.
 */
#include "ThemeClass/grid/ThemeGridPages.h"

#include <cstdint>

long GridMulDiv(long a, long b, long c) {
    if (c == 0) return 0;
    const int64_t num = static_cast<int64_t>(a) * b;
    const bool negative = (num < 0) != (c < 0);
    const int64_t n = num < 0 ? -num : num;
    const int64_t d = c < 0 ? -static_cast<int64_t>(c) : c;
    // Rounds the magnitudes and puts the sign back afterwards, so halves go away from zero: 7/2
    // gives 4 and -7/2 gives -4.
    const int64_t q = (n + d / 2) / d;
    return static_cast<long>(negative ? -q : q);
}

GridPageLayout GridLayoutPages(const std::vector<int>& bodyRowHeights, int fixedRowsHeight,
                               long virtualWidth, SIZE charSize, SIZE paper) {
    GridPageLayout l;
    l.charSize = charSize;
    l.paper = paper;
    l.logical.cx = virtualWidth + 2 * GRID_PRINT_SIDE_MARGIN * charSize.cx;
    // The logical height keeps the paper's proportions: a width of 600 with a side margin of 4
    // characters of width 10 gives 680, and paper of 2400 by 3200 gives 680*3200/2400, about 907.
    l.logical.cy = GridMulDiv(l.logical.cx, paper.cy, paper.cx);
    // The fixed rows and the reserved lines for the header, gap and footer are taken out of the
    // page height.
    l.rowsHeight = l.logical.cy - fixedRowsHeight - GRID_PRINT_RESERVED_LINES * charSize.cy;
    l.pageCount = 1;
    l.firstRow.push_back(0);
    long running = 0;
    for (size_t i = 0; i < bodyRowHeights.size(); ++i) {
        const int h = bodyRowHeights[i];
        // A row that does not fit starts the next page, unless it is the
        // page's first: that one prints, clipped, rather than never.
        if (running > 0 && running + h > l.rowsHeight) {
            l.pageCount++;
            l.firstRow.push_back(static_cast<int>(i));
            running = 0;
        }
        running += h;
    }
    return l;
}

void GridPageRows(const GridPageLayout& layout, int page, int bodyRowCount, int* first, int* end) {
    *first = *end = 0;
    if (page < 1 || page > layout.pageCount) return;
    *first = layout.firstRow[static_cast<size_t>(page - 1)];
    *end = page < layout.pageCount ? layout.firstRow[static_cast<size_t>(page)] : bodyRowCount;
}

CString GridPageFooterText(int page, int pageCount) {
    CString s;
    s.Format("Page %d of %d", page, pageCount);
    return s;
}
