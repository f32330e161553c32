// The grid's printing: the print dialog, then page by page the header
// line, the column titles, the rows that fit and the footer line, scaled so
// that the grid's full width fits the paper's. Pages come from the portable
// layout, in which every page holds at least its first row.
#include "ThemeClass/grid/ThemeGrid.h"

#include "classlib/afxtime.h"

namespace {

// Grid lines of one printed cell, in the current pen.
void PrintCellLines(CDC* pDC, int lines, int row, int col, const CRect& r, bool firstOnPage) {
    if (lines == GRID_LINES_HORZ || lines == GRID_LINES_BOTH) {
        // Cells after the first start one pixel to the left, on the previous cell's right edge,
        // because each rect stops one pixel short of the next cell.
        pDC->MoveTo(col == 0 ? r.left : r.left - 1, r.bottom);
        pDC->LineTo(r.right, r.bottom);
        // Only row 0 draws a top line; every other row's top is the bottom line of the row above.
        if (row == 0) {
            pDC->MoveTo(col == 0 ? r.left : r.left - 1, r.top);
            pDC->LineTo(r.right, r.top);
        }
    }
    if (lines == GRID_LINES_VERT || lines == GRID_LINES_BOTH) {
        // On the page's first row the vertical line starts at the cell's top, because the row
        // above is not printed on this page.
        pDC->MoveTo(r.right, firstOnPage ? r.top : r.top - 1);
        pDC->LineTo(r.right, r.bottom);
        if (col == 0) {
            pDC->MoveTo(r.left, firstOnPage ? r.top : r.top - 1);
            pDC->LineTo(r.left, r.bottom);
        }
    }
}

// A bold copy of a font.
BOOL MakeBold(CFont& from, CFont& to) {
    LOGFONTA lf = {};
    // On failure `to` stays without a font; callers test its handle and fall back to the plain
    // printer font.
    if (!::GetObjectA((HFONT)from, sizeof(lf), &lf)) return FALSE;
    lf.lfWeight = FW_BOLD;
    return to.CreateFontIndirect(&lf);
}

}  // namespace

void CThemeGrid::Print() {
    CPrintDialog dlg(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                PD_NOSELECTION);
    if (dlg.DoModal() != IDOK) return;
    HDC hdc = dlg.GetPrinterDC();
    if (!hdc) return;
    CPrinterPageSink sink(hdc);  // deletes the context
    CPrintInfo info;
    info.m_pPD = &dlg;
    PrintOn(&sink, &info);
}

BOOL CThemeGrid::PrintOn(CPrintPageSink* pSink, CPrintInfo* pInfo) {
    if (!pSink || !pInfo) return FALSE;
    CWinApp* pApp = AfxGetApp();
    const CString title = pApp && pApp->m_pszAppName ? pApp->m_pszAppName : "";
    // A failed StartDoc returns before any font is made or any page is started.
    if (pSink->StartDoc(title) <= 0) return FALSE;
    const CSize paper = pSink->GetPaperSize();
    // OnBeginPrinting reads the paper size from this rect, so it has to be set first.
    pInfo->m_rectDraw.SetRect(0, 0, paper.cx, paper.cy);
    CDC* pAttrib = pSink->GetAttribDC();
    OnBeginPrinting(pAttrib, pInfo);
    BOOL ok = TRUE;
    // The maximum page is set by OnBeginPrinting, so it must run before this loop; a failed page
    // stops the job.
    for (UINT page = pInfo->GetMinPage(); page <= pInfo->GetMaxPage() && ok; ++page) {
        CDC* pDC = pSink->StartPage();
        if (!pDC) {
            ok = FALSE;
            break;
        }
        pInfo->m_nCurPage = page;
        OnPrint(pDC, pInfo);
        if (pSink->EndPage() <= 0) ok = FALSE;
    }
    // Runs even after a failure so that the printer font is always released.
    OnEndPrinting(pAttrib, pInfo);
    if (ok)
        pSink->EndDoc();
    else
        pSink->AbortDoc();
    return ok;
}

void CThemeGrid::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
    ASSERT(pDC && pInfo);
    if (!pDC || !pInfo) return;
    // Prepared even without body rows: such a job prints one page of titles.
    m_PrinterFont.DeleteObject();
    // A negative height asks for the font's character height, in the attribute context's units.
    m_PrinterFont.CreateFont(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                             CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             "Times New Roman");
    CFont* pOld = pDC->SelectObject(&m_PrinterFont);
    static const char kSample[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
    const CSize extent = pDC->GetTextExtent(kSample, 52);
    // The average width is the sample's extent over its 52 characters: an extent of 520 gives a
    // character width of 10.
    m_CharSize = CSize(extent.cx / 52, extent.cy);
    m_PaperSize = CSize(pInfo->m_rectDraw.Width(), pInfo->m_rectDraw.Height());
    std::vector<int> heights;
    // Only the body rows go to the layout; the fixed rows' total height is passed on its own.
    for (int r = m_nFixedRows; r < m_nRows; ++r) heights.push_back(GetRowHeight(r));
    m_PageLayout =
        GridLayoutPages(heights, GetFixedRowHeight(), GetTotalWidth(), m_CharSize, m_PaperSize);
    m_LogicalPageSize = m_PageLayout.logical;
    m_nPageHeight = m_PageLayout.rowsHeight;
    // The layout always has at least one page, so the dialog's range is never empty.
    pInfo->SetMaxPage(static_cast<UINT>(m_PageLayout.pageCount));
    pInfo->m_nCurPage = 1;
    pDC->SelectObject(pOld);
}

void CThemeGrid::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    if (!pDC || !pInfo) return;
    const int saved = pDC->SaveDC();
    CFont* pOld = pDC->SelectObject(&m_PrinterFont);
    ::SetMapMode(pDC->m_hDC, MM_ANISOTROPIC);
    ::SetWindowExtEx(pDC->m_hDC, m_LogicalPageSize.cx, m_LogicalPageSize.cy, nullptr);
    ::SetViewportExtEx(pDC->m_hDC, m_PaperSize.cx, m_PaperSize.cy, nullptr);
    // A negative window origin shifts the grid right by the side margin, so grid x 0 prints inside
    // the margin.
    const int left = -GRID_PRINT_SIDE_MARGIN * m_CharSize.cx;
    int top = 0;
    pDC->SetWindowOrg(left, top);

    // Header band, then the gap.
    pInfo->m_rectDraw.SetRect(0, 0,
                              m_LogicalPageSize.cx - 2 * GRID_PRINT_SIDE_MARGIN * m_CharSize.cx,
                              GRID_PRINT_HEADER_LINES * m_CharSize.cy);
    PrintPageHeader(pDC, pInfo);
    // Moving the window origin up by `top` makes the next band draw at logical y 0.
    top += (GRID_PRINT_HEADER_LINES + GRID_PRINT_GAP_LINES) * m_CharSize.cy;
    pDC->SetWindowOrg(left, -top);

    // Column titles.
    pInfo->m_rectDraw.bottom = GetFixedRowHeight();
    PrintColumnTitles(pDC, pInfo);
    top += GetFixedRowHeight();
    pDC->SetWindowOrg(left, -top);

    // The page's rows; the first always prints, clipped to the page.
    int first = 0, end = 0;
    GridPageRows(m_PageLayout, static_cast<int>(pInfo->m_nCurPage), m_nRows - m_nFixedRows, &first,
                 &end);
    const int clip = pDC->SaveDC();
    // Clips to the grid's width and the rows' height, plus one pixel for the inclusive right and
    // bottom edges, so a first row taller than the page is cut off.
    pDC->IntersectClipRect(0, 0, static_cast<int>(GetTotalWidth()) + 1, m_nPageHeight + 1);
    int y = 0;
    for (int i = first; i < end; ++i) {
        const int row = m_nFixedRows + i;
        const int h = GetRowHeight(row);
        // Mirrors the layout's rule, in which a page's first row always prints.
        if (i > first && y + h > m_nPageHeight) break;
        int x = 0;
        for (int col = 0; col < m_nCols; ++col) {
            const int w = GetColumnWidth(col);
            const CRect rect(x, y, x + w - 1, y + h - 1);
            DrawCell(pDC, row, col, rect, FALSE);
            PrintCellLines(pDC, m_nGridLines, row, col, rect, i == first);
            x += w;
        }
        y += h;
    }
    pDC->RestoreDC(clip);

    // Footer band at the page's bottom.
    pInfo->m_rectDraw.SetRect(0, 0,
                              m_LogicalPageSize.cx - 2 * GRID_PRINT_SIDE_MARGIN * m_CharSize.cx,
                              GRID_PRINT_FOOTER_LINES * m_CharSize.cy);
    // Places the footer band so that its bottom meets the bottom of the logical page.
    pDC->SetWindowOrg(left, GRID_PRINT_FOOTER_LINES * m_CharSize.cy - m_LogicalPageSize.cy);
    PrintPageFooter(pDC, pInfo);
    pDC->SetWindowOrg(0, 0);
    pDC->SelectObject(pOld);
    // Restoring the saved state also brings back the mapping mode and extents that were changed
    // for this page.
    pDC->RestoreDC(saved);
}

void CThemeGrid::OnEndPrinting(CDC*, CPrintInfo*) { m_PrinterFont.DeleteObject(); }

void CThemeGrid::PrintColumnTitles(CDC* pDC, CPrintInfo*) {
    CFont* pOld = pDC->SelectObject(&m_PrinterFont);
    int y = 0;
    // The titles draw from y 0 at the origin set by OnPrint; row 0 also draws the top line of the
    // table.
    for (int row = 0; row < m_nFixedRows; ++row) {
        const int h = GetRowHeight(row);
        int x = 0;
        for (int col = 0; col < m_nCols; ++col) {
            const int w = GetColumnWidth(col);
            const CRect rect(x, y, x + w - 1, y + h - 1);
            DrawHeaderCell(pDC, row, col, rect, FALSE);
            PrintCellLines(pDC, m_nGridLines, row, col, rect, row == 0);
            x += w;
        }
        y += h;
    }
    pDC->SelectObject(pOld);
}

void CThemeGrid::PrintPageHeader(CDC* pDC, CPrintInfo* pInfo) {
    CFont bold;
    MakeBold(m_PrinterFont, bold);
    // Falls back to the plain printer font when the bold copy could not be made.
    CFont* pOld = pDC->SelectObject(bold.m_hObject ? &bold : &m_PrinterFont);
    pDC->SetBkMode(TRANSPARENT);
    CRect rect = pInfo->m_rectDraw;
    CWinApp* pApp = AfxGetApp();
    const CString app = pApp && pApp->m_pszAppName ? pApp->m_pszAppName : "";
    // The application name is right-aligned and the parent's title is centred in the same band.
    pDC->DrawText(app, &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The nearest parent with a title.
    CString parentTitle;
    // Walks up the parent chain until a window returns a non-empty title or no parent is left;
    // titles are cut at 255 characters.
    for (HWND h = ::GetParent(m_hWnd); h && parentTitle.IsEmpty(); h = ::GetParent(h)) {
        char text[256] = {};
        ::GetWindowTextA(h, text, sizeof(text));
        parentTitle = text;
    }
    pDC->DrawText(parentTitle, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    pDC->SelectObject(pOld);
    bold.DeleteObject();
    // Rules a line under the header band with the stock black pen, then restores the previous pen.
    HGDIOBJ oldPen = ::SelectObject(pDC->m_hDC, ::GetStockObject(BLACK_PEN));
    pDC->MoveTo(rect.left, rect.bottom);
    pDC->LineTo(rect.right, rect.bottom);
    ::SelectObject(pDC->m_hDC, oldPen);
}

void CThemeGrid::PrintPageFooter(CDC* pDC, CPrintInfo* pInfo) {
    CRect rect = pInfo->m_rectDraw;
    // The line across the top of the footer band uses whatever pen is currently selected.
    pDC->MoveTo(rect.left, rect.top);
    pDC->LineTo(rect.right, rect.top);
    CFont bold;
    MakeBold(m_PrinterFont, bold);
    CFont* pOld = pDC->SelectObject(bold.m_hObject ? &bold : &m_PrinterFont);
    pDC->SetBkMode(TRANSPARENT);
    // The text is moved down half a line, and DT_NOCLIP lets it draw past the band.
    rect.OffsetRect(0, m_CharSize.cy / 2);
    const CString page = GridPageFooterText(static_cast<int>(pInfo->m_nCurPage),
                                            static_cast<int>(pInfo->GetMaxPage()));
    pDC->DrawText(page, &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    // The current local date and time, in the locale's format.
    const CString now = CTime::GetCurrentTime().Format("%c");
    pDC->DrawText(now, &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    pDC->SelectObject(pOld);
    bold.DeleteObject();
}
