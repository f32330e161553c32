/*
 * Builds and runs the skinned report list. Creation forces report view with owner drawing, and
 * OnCreate builds the row-height font, the text font and two hidden in-place editors (an edit box
 * and a drop-down combo). The list view then asks MeasureItem for the row height and DrawItem for
 * each row. Mouse handlers track a pressed push cell in m_ptPressed (x is the column, y the item)
 * and open an editor; commits write the text back and notify the parent. The header is subclassed
 * lazily by AttachHeader, which every header method calls first, so it needs a live report window.
 */
#include "ThemeClass/lists/ThemeListCtrl.h"

#include <cstdlib>
#include <string>

#include "ThemeClass/draw/ThemeDraw.h"

// WM_SETFONT goes through OnSetFont so the row height is measured again. NM_CLICK is reflected
// without _EX, so the parent never sees it. The editors are children of the list, so their
// notifications arrive here by control id, and both a selection change and a focus loss in the
// combo commit it.
BEGIN_MESSAGE_MAP(CThemeListCtrl, CListCtrl)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_MESSAGE(WM_SETFONT, OnSetFont)
ON_WM_CTLCOLOR()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONDOWN()
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
ON_EN_KILLFOCUS(CThemeListCtrl::kEditId, OnEditKillFocus)
ON_CBN_SELCHANGE(CThemeListCtrl::kComboId, OnComboEnd)
ON_CBN_KILLFOCUS(CThemeListCtrl::kComboId, OnComboEnd)
END_MESSAGE_MAP()

namespace {

// Weight 100 is passed explicitly; a positive height asks GDI for that cell height in pixels.
void MakeSkinFont(CFont& font, int nHeight) {
    font.CreateFont(nHeight, 0, 0, 0, 100, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, skin::kSkinFontFace);
}

// Replaces the font in place; the old handle goes only after the windows
// that use it have the new one.
HFONT RemakeSkinFont(CFont& font, int nHeight) {
    // Detach leaves the CFont empty so it can be created again, while the windows keep drawing
    // with the old handle until they are given the new one.
    HFONT hOld = (HFONT)font.Detach();
    MakeSkinFont(font, nHeight);
    return hOld;
}

}  // namespace

// (-1,-1) in m_ptPressed means no push cell is held. SetDefaultSkin only sets members, so it is
// usable before any window exists.
CThemeListCtrl::CThemeListCtrl() : m_ptPressed(-1, -1) { SetDefaultSkin(); }

// When a window existed, OnDestroy has already freed the editors and the brush and nulled them, so
// the lines below only free what was made without a window, such as a brush from
// SetNormal1BackColor.
CThemeListCtrl::~CThemeListCtrl() {
    // Destroy the window while this object can still answer its messages.
    if (GetSafeHwnd()) DestroyWindow();
    delete m_pEdit;
    m_pEdit = nullptr;
    delete m_pCombo;
    m_pCombo = nullptr;
    if (m_hBackBrush) ::DeleteObject(m_hBackBrush);
    m_hBackBrush = nullptr;
    if (m_toolTip.GetSafeHwnd()) m_toolTip.DestroyWindow();
}

BOOL CThemeListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                            CCreateContext* pContext) {
    // PreCreateWindow still rewrites dwStyle, so the caller cannot choose another view.
    return CWnd::Create(WC_LISTVIEWA, nullptr, dwStyle, rect, pParentWnd, nID, pContext);
}

BOOL CThemeListCtrl::Create(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle) {
    return CWnd::Create(WC_LISTVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CThemeListCtrl::PreCreateWindow(CREATESTRUCT& cs) {
    // Any view type is cleared. Example: WS_CHILD | LVS_ICON becomes WS_CHILD | LVS_REPORT |
    // LVS_OWNERDRAWFIXED, which makes the list view call MeasureItem and DrawItem.
    cs.style = (cs.style & ~(LONG)LVS_TYPEMASK) | LVS_REPORT | LVS_OWNERDRAWFIXED;
    return CListCtrl::PreCreateWindow(cs);
}

// Touches no window, font or brush, so on a live window the sizes take effect only through
// SetItemHeight or SetFontSize.
void CThemeListCtrl::SetDefaultSkin() {
    m_checkImage.DeleteObject();
    m_bCheckImageLoaded = FALSE;
    m_colors = skin::ListColors();
    m_clrBack = 0xDBD5CA;
    m_clrFrame = 0x000000;
    m_nFontSize = 12;
    m_nItemHeight = 17;
    m_ptPressed = CPoint(-1, -1);
}

// ---- window messages

LRESULT CThemeListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The tooltip sees every message first, including the arrow keys swallowed below.
    m_toolTip.RelayFrom(this, message, wParam, lParam);
    // The keyboard does not move the selection.
    if (message == WM_KEYDOWN && wParam >= VK_LEFT && wParam <= VK_DOWN) return 1;
    return CListCtrl::WindowProc(message, wParam, lParam);
}

BOOL CThemeListCtrl::PreTranslateMessage(MSG* pMsg) {
    // MFC passes a key up from the focused window to its parents, so Enter typed in either editor
    // also arrives here. It commits and is not passed on.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        EndCellEdit();
        return TRUE;
    }
    return CListCtrl::PreTranslateMessage(pMsg);
}

int CThemeListCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CListCtrl::OnCreate(lpCreateStruct) == -1) return -1;
    m_header.SetColors(0x6E3E1C, 0x1A0C00, 0xFFFFFF);
    // The window font is the row-height font because MeasureItem reads the row height from it.
    // Text is drawn with a separate font of m_nFontSize.
    MakeItemHeightFont();
    SetFont(&m_itemHeightFont);
    MakeTextFont();
    // The editors are made once, as hidden children, and StartCellEdit only moves and shows them.
    // CBS_DROPDOWN allows typed text that is not in the list.
    if (!m_pEdit) {
        m_pEdit = new CEdit;
        m_pEdit->CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_CENTER,
                          CRect(0, 0, 10, 10), this, kEditId);
        m_pEdit->SetFont(&m_textFont);
        m_pEdit->ShowWindow(SW_HIDE);
    }
    if (!m_pCombo) {
        m_pCombo = new CComboBox;
        m_pCombo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(0, 0, 10, 10),
                         this, kComboId);
        m_pCombo->SetFont(&m_textFont);
        m_pCombo->ShowWindow(SW_HIDE);
    }
    return 0;
}

void CThemeListCtrl::OnDestroy() {
    // The list view's own destruction runs first. The header is unsubclassed now, while its window
    // still exists, because child windows are destroyed after their parent gets WM_DESTROY.
    Default();
    m_toolTip.RemoveTool();
    m_colorRecords.Clear();
    if (m_bHeaderAttached) {
        m_header.UnsubclassWindow();
        m_bHeaderAttached = FALSE;
    }
    m_checked.Clear();
    m_checkImage.DeleteObject();
    m_bCheckImageLoaded = FALSE;
    if (m_pEdit) {
        m_pEdit->DestroyWindow();
        delete m_pEdit;
        m_pEdit = nullptr;
    }
    if (m_pCombo) {
        m_pCombo->DestroyWindow();
        delete m_pCombo;
        m_pCombo = nullptr;
    }
    // The column records go with the window, matching a list view that is created again without
    // columns.
    m_columns.clear();
    if (m_hBackBrush) ::DeleteObject(m_hBackBrush);
    m_hBackBrush = nullptr;
}

BOOL CThemeListCtrl::OnEraseBkgnd(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    // Returning TRUE keeps the list view's own erase from running; DrawItem paints each row over
    // this fill.
    pDC->FillSolidRect(&rc, m_clrBack);
    return TRUE;
}

void CThemeListCtrl::OnSize(UINT, int cx, int cy) {
    Default();
    // Windows 7 pixels or less on a side skip the tooltip update, which reuses the tooltip's
    // current text.
    if (cx > 7 && cy > 7 && m_toolTip.GetSafeHwnd()) m_toolTip.UpdateTool(m_toolTip.GetText());
}

void CThemeListCtrl::OnVScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar) {
    // The parent hears the scroll code first and the list scrolls afterwards. The thumb position
    // is not passed on: the high word of wParam is zero.
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_VSCROLL, nSBCode,
                             (LPARAM)(pScrollBar ? ((CWnd*)pScrollBar)->m_hWnd : nullptr));
    Default();
}

void CThemeListCtrl::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar) {
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_HSCROLL, nSBCode,
                             (LPARAM)(pScrollBar ? ((CWnd*)pScrollBar)->m_hWnd : nullptr));
    Default();
}

// ---- row height

void CThemeListCtrl::MakeItemHeightFont() {
    // Only used before the window holds this font; later changes go through RemakeSkinFont so the
    // handle in use is not deleted.
    m_itemHeightFont.DeleteObject();
    MakeSkinFont(m_itemHeightFont, m_nItemHeight);
}

void CThemeListCtrl::MakeTextFont() {
    m_textFont.DeleteObject();
    MakeSkinFont(m_textFont, m_nFontSize);
}

LRESULT CThemeListCtrl::OnSetFont(WPARAM, LPARAM) {
    Default();
    // The list view asks for the row height again on a size change.
    CRect rc;
    GetWindowRect(&rc);
    // A WM_WINDOWPOSCHANGED with the current size and no move or z-order change makes the list
    // measure its rows again without the window moving; MeasureItem then reads the font just set.
    WINDOWPOS wp = {};
    wp.hwnd = m_hWnd;
    wp.cx = rc.Width();
    wp.cy = rc.Height();
    wp.flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    SendMessage(WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
    return 0;
}

void CThemeListCtrl::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    int height = m_nItemHeight;
    if (GetSafeHwnd()) {
        HFONT hFont = (HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0);
        LOGFONTA lf = {};
        // Example: a font made by SetItemHeight(22) has lfHeight 22, so rows are 22 pixels high; a
        // font with lfHeight -15 gives 15. Without a window or font, m_nItemHeight is used.
        if (hFont && ::GetObjectA(hFont, sizeof lf, &lf)) height = std::abs((int)lf.lfHeight);
    }
    lpMeasureItemStruct->itemHeight = (UINT)height;
}

void CThemeListCtrl::SetItemHeight(int nHeight) {
    m_nItemHeight = nHeight;
    // Before the window exists the value is only stored, and OnCreate builds the font from it.
    if (!GetSafeHwnd()) return;
    HFONT hOld = RemakeSkinFont(m_itemHeightFont, m_nItemHeight);
    SetFont(&m_itemHeightFont);
    // The old handle is deleted only after SetFont has moved the window onto the new one.
    if (hOld) ::DeleteObject(hOld);
}

void CThemeListCtrl::SetFontSize(int nSize) {
    m_nFontSize = nSize;
    // DrawItem builds its own font from m_nFontSize, so list text follows the new size without
    // m_textFont; the list is not redrawn here.
    m_header.SetFontSize(nSize);
    HFONT hOld = RemakeSkinFont(m_textFont, m_nFontSize);
    if (m_pEdit && m_pEdit->GetSafeHwnd()) m_pEdit->SetFont(&m_textFont);
    if (m_pCombo && m_pCombo->GetSafeHwnd()) m_pCombo->SetFont(&m_textFont);
    if (hOld) ::DeleteObject(hOld);
}

// ---- drawing

void CThemeListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    const int item = (int)lpDrawItemStruct->itemID;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    LVITEMA lvi = {};
    lvi.mask = LVIF_IMAGE | LVIF_STATE;
    lvi.iItem = item;
    // Of the item, only the LVIS_SELECTED bit is read below.
    lvi.stateMask = 0xFFFF;
    GetItem(&lvi);
    CRect bounds;
    // rcItem stands in when the list view cannot give the row bounds, and the row bounds stand in
    // for column 0, which places the check box.
    if (!GetItemRect(item, &bounds, LVIR_BOUNDS)) bounds = lpDrawItemStruct->rcItem;
    CRect first;
    if (!GetSubItemRect(item, 0, LVIR_BOUNDS, first)) first = bounds;

    // Restoring the DC undoes the colour, mode and font changes, so each row starts from the same
    // state.
    const int saved = pDC->SaveDC();
    uint32_t rowBack = 0;
    const bool hasRow = m_colorRecords.GetRow(item, &rowBack);
    const bool selected = (lvi.state & LVIS_SELECTED) != 0;
    // ChooseRowLook takes the colour set, the item index, the selection and any row record; its
    // back colour fills the whole row before the cells are drawn.
    const skin::RowLook look = skin::ChooseRowLook(m_colors, item, selected, hasRow, rowBack);
    pDC->FillSolidRect(&bounds, look.back);
    if (selected) pDC->SetBkColor(m_colors.selectBack);

    CBrush frame(m_clrFrame);
    int left = bounds.left;
    // Columns come from the list view until GetColumn fails, not from m_columns. Cells are laid
    // out from bounds.left, so a horizontal scroll carries over: with bounds.left -30 and widths
    // 50 and 80, the cells span -30..20 and 20..100.
    for (int col = 0;; ++col) {
        LVCOLUMNA lvc = {};
        lvc.mask = LVCF_FMT | LVCF_WIDTH;
        if (!GetColumn(col, &lvc)) break;
        CRect cell(left, bounds.top, left + lvc.cx, bounds.bottom);
        left = cell.right;
        // The frame reaches one pixel above and one to the right, so its top line lies on the row
        // above's bottom line and its right line on the next cell's left line. Example: cell
        // (0,17)-(50,34) is framed as (0,16)-(51,34).
        CRect rcFrame(cell.left, cell.top - 1, cell.right + 1, cell.bottom);
        pDC->FrameRect(&rcFrame, &frame);
        // A cell record colours its own cell only; the next cell is back to
        // the row's text colour.
        uint32_t cellText = 0, cellBack = 0;
        if (m_colorRecords.GetCell(item, col, &cellText, &cellBack)) {
            pDC->SetTextColor(cellText);
            // A back colour of 0 counts as none, so the row's own background shows through.
            if (cellBack != 0) pDC->FillSolidRect(&cell, cellBack);
        } else {
            pDC->SetTextColor(look.text);
        }
        // A font is made per cell and selected out again before its destructor deletes it.
        CFont font;
        MakeSkinFont(font, m_nFontSize);
        CFont* pOldFont = pDC->SelectObject(&font);
        pDC->SetBkMode(TRANSPARENT);
        UINT format = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
        switch (lvc.fmt & LVCFMT_JUSTIFYMASK) {
            case LVCFMT_RIGHT: format |= DT_RIGHT; break;
            case LVCFMT_CENTER: format |= DT_CENTER; break;
            default: break;
        }
        // The cell rectangle is used as is, with no inner margin; text that is too wide ends in an
        // ellipsis.
        const CString text = GetItemText(item, col);
        CRect rcText = cell;
        pDC->DrawText(text, -1, &rcText, format);
        pDC->SelectObject(pOldFont);

        // Only columns with a record can be push cells. Three nested outlines, each one pixel
        // further in, are drawn with one colour pair for two arguments and the other for the other
        // two; the pressed cell swaps the pairs.
        if (col < (int)m_columns.size() && m_columns[col].nEditType == kEditPush) {
            rcText.right -= 1;
            rcText.bottom -= 2;
            const bool pressed = m_ptPressed.x == col && m_ptPressed.y == item;
            const COLORREF light = RGB(0xC0, 0xC0, 0xC0);
            const COLORREF dark = RGB(0x80, 0x80, 0x80);
            const COLORREF lt = pressed ? dark : light;
            const COLORREF rb = pressed ? light : dark;
            for (int i = 0; i < 3; ++i)
                Draw3DOutline(rcText.left + i, rcText.top + i, rcText.right - 1 - i,
                              rcText.bottom - 1 - i, lt, lt, rb, rb, pDC);
        }
    }

    if (m_bCheckBoxOn) {
        // The box is a fixed 12 by 11 pixels, 5 pixels into column 0, whatever the row height. It
        // is drawn last, over the cell text. Its state comes from m_checked, not from the list
        // view.
        const CRect box(first.left + 5, bounds.top + 2, first.left + 17, bounds.top + 13);
        DrawListCheckBox(pDC, box, IsChecked(item), m_bCheckImageLoaded ? &m_checkImage : nullptr);
    }
    pDC->RestoreDC(saved);
}

// ---- columns and header

BOOL CThemeListCtrl::AttachHeader() {
    // Attaching runs only once, and only with a window in report style. Callers get FALSE
    // otherwise and skip their header work.
    if (!GetSafeHwnd() || (GetStyle() & LVS_TYPEMASK) != LVS_REPORT) return FALSE;
    if (!m_bHeaderAttached) {
        HWND hHeader = (HWND)::SendMessageA(m_hWnd, LVM_GETHEADER, 0, 0);
        if (hHeader && m_header.SubclassWindow(hHeader)) m_bHeaderAttached = TRUE;
    }
    return m_bHeaderAttached;
}

int CThemeListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth,
                                 int nSubItem) {
    // The index the base returns, not nCol, places the header cell column and the column record.
    const int at = CListCtrl::InsertColumn(nCol, lpszColumnHeading, nFormat, nWidth, nSubItem);
    if (at < 0) return at;
    if (AttachHeader()) {
        m_header.InsertCellColumn(at);
        m_header.SetCellText(0, at, lpszColumnHeading);
    }
    // Clamped so the record is always inserted inside the vector: with 2 records and at == 5, the
    // new record goes to index 2.
    const size_t pos = (size_t)at < m_columns.size() ? (size_t)at : m_columns.size();
    m_columns.insert(m_columns.begin() + (std::ptrdiff_t)pos, ListColumnInfo());
    // SetupHeaderCheck needs a column, so a head check box turned on earlier is set up when the
    // first column appears.
    if (GetColumnCount() == 1 && m_bHeadCheckBoxOn) SetupHeaderCheck();
    return at;
}

BOOL CThemeListCtrl::DeleteColumn(int nCol) {
    // The header drops its cell column while the list view still has that column.
    if (AttachHeader()) m_header.DeleteCellColumn(nCol);
    return CListCtrl::DeleteColumn(nCol);
}

int CThemeListCtrl::GetColumnCount() const {
    if (!GetSafeHwnd()) return 0;
    HWND hHeader = (HWND)::SendMessageA(m_hWnd, LVM_GETHEADER, 0, 0);
    // Counts the header's items, so columns added through CListCtrl directly count here but have
    // no record in m_columns.
    return hHeader ? (int)::SendMessageA(hHeader, HDM_GETITEMCOUNT, 0, 0) : 0;
}

std::vector<int> CThemeListCtrl::ColumnWidths() const {
    std::vector<int> widths;
    const int n = GetColumnCount();
    for (int i = 0; i < n; ++i) widths.push_back(GetColumnWidth(i));
    return widths;
}

void CThemeListCtrl::SetColumnEditType(int nCol, int nType, LPCTSTR lpszOptions) {
    // Out-of-range columns are ignored and a null option string is stored as empty.
    if (nCol < 0 || nCol >= (int)m_columns.size()) return;
    m_columns[nCol].nEditType = nType;
    m_columns[nCol].strOptions = lpszOptions ? lpszOptions : "";
}

int CThemeListCtrl::GetColumnEditType(int nCol) const {
    if (nCol < 0 || nCol >= (int)m_columns.size()) return kEditNone;
    return m_columns[nCol].nEditType;
}

CString CThemeListCtrl::GetColumnOptions(int nCol) const {
    if (nCol < 0 || nCol >= (int)m_columns.size()) return CString();
    return m_columns[nCol].strOptions;
}

void CThemeListCtrl::SetHeaderCellText(int nRow, int nCol, LPCTSTR lpszText) {
    if (AttachHeader()) m_header.SetCellText(nRow, nCol, lpszText);
}

void CThemeListCtrl::MergeHeaderCells(int nRow1, int nCol1, int nRow2, int nCol2) {
    if (AttachHeader()) m_header.MergeCells(nRow1, nCol1, nRow2, nCol2);
}

void CThemeListCtrl::SetHeaderRows(int nRows) {
    if (!AttachHeader()) return;
    // The header gets the list's current font for its rows; the list is then updated and
    // repainted.
    m_header.SetRows(nRows, GetFont());
    Update(0);
    Invalidate();
}

void CThemeListCtrl::SetHeaderColors(COLORREF clrFrame, COLORREF clrBack, COLORREF clrFont) {
    // Without a window this does nothing, because OnCreate sets the header colours anyway.
    if (GetSafeHwnd()) m_header.SetColors(clrFrame, clrBack, clrFont);
}

void CThemeListCtrl::SetHeadCheckBoxOn(BOOL bOn) {
    m_bHeadCheckBoxOn = bOn;
    if (GetColumnCount() > 0) SetupHeaderCheck();
}

void CThemeListCtrl::SetupHeaderCheck() {
    if (GetColumnCount() <= 0) return;
    // Offset 5 matches the rows' check box, which starts 5 pixels into column 0.
    m_header.SetCheckX(5);
    m_header.SetCheckOn(m_bHeadCheckBoxOn);
    if (m_bCheckImageLoaded) m_header.SetCheckImage(&m_checkImage);
    if (m_header.GetSafeHwnd()) m_header.Invalidate();
}

void CThemeListCtrl::OnHeaderClick(CPoint point) {
    // Item -1 marks a header click; the column is found from x by the same rule as a click on the
    // rows.
    SendCellNotify(NM_LIST_HEADCHECK, -1, ColumnFromX(point.x));
}

// ---- rows

void CThemeListCtrl::SetCheck(int nItem, BOOL bOn) {
    // Stored by item index; only that one row is redrawn, and only when the window exists.
    m_checked.Set(nItem, bOn != FALSE);
    if (GetSafeHwnd()) RedrawItems(nItem, nItem);
}

BOOL CThemeListCtrl::IsChecked(int nItem) const { return m_checked.Contains(nItem); }

void CThemeListCtrl::SetRowColor(int nItem, COLORREF clrBack) {
    m_colorRecords.SetRow(nItem, clrBack);
    if (GetSafeHwnd()) RedrawItems(nItem, nItem);
}

BOOL CThemeListCtrl::GetRowColor(int nItem, COLORREF* pBack) const {
    uint32_t back = 0;
    if (!m_colorRecords.GetRow(nItem, &back)) return FALSE;
    // pBack may be null; the result still tells whether a row record exists.
    if (pBack) *pBack = back;
    return TRUE;
}

void CThemeListCtrl::SetCellColor(int nItem, int nCol, COLORREF clrText, COLORREF clrBack) {
    m_colorRecords.SetCell(nItem, nCol, clrText, clrBack);
    if (GetSafeHwnd()) RedrawItems(nItem, nItem);
}

BOOL CThemeListCtrl::GetCellColor(int nItem, int nCol, COLORREF* pText, COLORREF* pBack) const {
    uint32_t text = 0, back = 0;
    if (!m_colorRecords.GetCell(nItem, nCol, &text, &back)) return FALSE;
    if (pText) *pText = text;
    if (pBack) *pBack = back;
    return TRUE;
}

// The first selected item, or -1 when none is.
int CThemeListCtrl::GetSelectedItem() const { return GetNextItem(-1, LVNI_SELECTED); }

BOOL CThemeListCtrl::SetCheckBoxImage(LPCTSTR lpszPath) {
    m_checkImage.DeleteObject();
    // The old image is deleted first, so a failed load leaves no image, and DrawItem falls back to
    // the plain check box.
    m_bCheckImageLoaded = LoadPictureFile(lpszPath, &m_checkImage);
    return m_bCheckImageLoaded;
}

BOOL CThemeListCtrl::SetCheckBoxBitmap(UINT nIDResource) {
    m_checkImage.DeleteObject();
    m_bCheckImageLoaded = m_checkImage.LoadBitmap(nIDResource);
    return m_bCheckImageLoaded;
}

void CThemeListCtrl::SetToolTipText(LPCTSTR lpszText) {
    SetControlToolTip(m_toolTip, this, lpszText);
}

// ---- colours

void CThemeListCtrl::SetNormalFontColor(COLORREF clr) {
    m_colors.normal1Font = clr;
    // Sets the text colour of both parities at once.
    m_colors.normal2Font = clr;
}

void CThemeListCtrl::SetNormal1BackColor(COLORREF clr) {
    m_colors.normal1Back = clr;
    // The brush is rebuilt whenever normal1Back changes, so the editors' background follows it.
    if (m_hBackBrush) ::DeleteObject(m_hBackBrush);
    m_hBackBrush = ::CreateSolidBrush(clr);
}

void CThemeListCtrl::SetNormalBackColor(COLORREF clr) {
    // Sets both parities; SetNormal1BackColor also rebuilds the brush.
    m_colors.normal2Back = clr;
    SetNormal1BackColor(clr);
}

HBRUSH CThemeListCtrl::BackBrush() {
    // Made lazily from the current normal1Back and kept until the colour changes or the window is
    // destroyed.
    if (!m_hBackBrush) m_hBackBrush = ::CreateSolidBrush(m_colors.normal1Back);
    return m_hBackBrush;
}

HBRUSH CThemeListCtrl::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // A combo's edit field is its child window, so IsChild counts it as the combo too. Any other
    // window gets the list view's default colours.
    HWND h = pWnd ? pWnd->m_hWnd : nullptr;
    const bool editor =
        h && ((m_pEdit && h == m_pEdit->m_hWnd) ||
              (m_pCombo && (h == m_pCombo->m_hWnd || ::IsChild(m_pCombo->m_hWnd, h))));
    if (!editor) return CListCtrl::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetTextColor(m_colors.normal1Font);
    pDC->SetBkColor(m_colors.normal1Back);
    return BackBrush();
}

// ---- mouse

int CThemeListCtrl::ItemFromY(int y) const {
    // Uses m_nItemHeight, not the measured font height; the two agree when the height is changed
    // through SetItemHeight.
    return skin::ListItemFromY(y, m_nItemHeight, GetTopIndex(), GetItemCount());
}

int CThemeListCtrl::ColumnFromX(int x) const { return skin::ListColumnFromX(x, ColumnWidths()); }

void CThemeListCtrl::ReleasePressed() {
    const int row = m_ptPressed.y;
    // Cleared before the redraw so DrawItem paints the cell raised again.
    m_ptPressed = CPoint(-1, -1);
    if (row >= 0 && row < GetItemCount()) RedrawItems(row, row);
}

void CThemeListCtrl::OnLButtonDown(UINT, CPoint point) {
    const int item = ItemFromY(point.y);
    const int col = ColumnFromX(point.x);
    // The pressed cell is recorded and drawn before the list view handles the press; OnClick reads
    // it afterwards and releases it.
    if (item >= 0 && col >= 0 && GetColumnEditType(col) == kEditPush) {
        m_ptPressed = CPoint(col, item);
        RedrawItems(item, item);
    }
    Default();
    // Single-click editing applies when double-click editing is off.
    if (!m_bEditDblClk) EditCellAt(point);
    // This runs after Default, so the list view has already moved the selection. Any left press
    // toggles the check of the selected row, not only a press on the box: pressing row 3 selects
    // it and toggles its check.
    if (m_bCheckBoxOn) {
        const int sel = GetSelectedItem();
        if (sel >= 0) {
            m_checked.Toggle(sel);
            RedrawItems(sel, sel);
        }
    }
}

void CThemeListCtrl::OnLButtonDblClk(UINT, CPoint point) {
    if (m_bEditDblClk) EditCellAt(point);
    Default();
}

void CThemeListCtrl::OnMouseMove(UINT nFlags, CPoint point) {
    // Dragging off the pressed cell with the button held releases it, so the click that follows
    // reports a blank click instead.
    if ((nFlags & MK_LBUTTON) && m_ptPressed.x >= 0 && m_ptPressed.y >= 0) {
        if (ItemFromY(point.y) != m_ptPressed.y || ColumnFromX(point.x) != m_ptPressed.x)
            ReleasePressed();
    }
    CRect client;
    GetClientRect(&client);
    // When the pointer is at or past the client's right or bottom edge, the parent repaints the
    // part of itself under the list's window.
    if (point.x >= client.right || point.y >= client.bottom) {
        if (CWnd* pParent = GetParent()) {
            CRect rc;
            GetWindowRect(&rc);
            pParent->ScreenToClient(&rc);
            pParent->InvalidateRect(&rc, TRUE);
        }
    }
    Default();
}

void CThemeListCtrl::OnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    // While a push cell is held, it is reported instead of the cell the list view names.
    if (m_ptPressed.x >= 0 && m_ptPressed.y >= 0) {
        SendCellNotify(NM_LIST_CELLCLICK, m_ptPressed.y, m_ptPressed.x);
    } else {
        const NMITEMACTIVATE* pItem = (const NMITEMACTIVATE*)pNMHDR;
        SendCellNotify(NM_LIST_BLANKCLICK, pItem->iItem, pItem->iSubItem);
    }
    *pResult = 0;
    // The parent's handler runs inside SendCellNotify and could destroy the list, hence the window
    // check.
    if (GetSafeHwnd()) ReleasePressed();
}

void CThemeListCtrl::SendCellNotify(int nCode, int nItem, int nCol) {
    // Zeroing leaves uChanged at 0, the mark of NM_LIST_CELLEDITED. The block lives on the stack
    // only for the synchronous send.
    NMLISTCELL block = {};
    block.hdr.hwndFrom = m_hWnd;
    block.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
    block.hdr.code = (UINT)nCode;
    block.iItem = nItem;
    block.iSubItem = nCol;
    HWND hParent = ::GetParent(m_hWnd);
    if (hParent) ::SendMessageA(hParent, WM_NOTIFY, (WPARAM)block.hdr.idFrom, (LPARAM)&block);
}

// ---- cell editing

BOOL CThemeListCtrl::CellExists(int nItem, int nCol) const {
    // Checked against the current counts, so an edit whose row or column went away while the
    // editor was open is dropped.
    return nItem >= 0 && nItem < GetItemCount() && nCol >= 0 && nCol < GetColumnCount();
}

BOOL CThemeListCtrl::IsEditorShown(CWnd* pEditor) const {
    return pEditor && pEditor->GetSafeHwnd() && (pEditor->GetStyle() & WS_VISIBLE);
}

BOOL CThemeListCtrl::FocusIsIn(CWnd* pEditor) const {
    HWND hFocus = ::GetFocus();
    return hFocus && pEditor && pEditor->GetSafeHwnd() &&
           (hFocus == pEditor->m_hWnd || ::IsChild(pEditor->m_hWnd, hFocus));
}

void CThemeListCtrl::EditCellAt(CPoint point) {
    const int item = ItemFromY(point.y);
    // A click below the last row commits the open editor. A column of -1 reaches StartCellEdit,
    // which ignores it.
    if (item == -1) {
        EndCellEdit();
        return;
    }
    StartCellEdit(item, ColumnFromX(point.x));
}

void CThemeListCtrl::FillDropList(const CString& strOptions) {
    // CBS_SORT is not set, so the entries keep the order the parser returns.
    m_pCombo->ResetContent();
    for (const std::string& entry : skin::ParseDropListOptions(strOptions.GetString()))
        m_pCombo->AddString(entry.c_str());
}

void CThemeListCtrl::StartCellEdit(int nItem, int nCol) {
    // Columns without a record, push cells and columns that are not edited return here and leave
    // any open editor as it is.
    if (nCol < 0 || nCol >= (int)m_columns.size() || nItem < 0 || nItem >= GetItemCount()) return;
    const int type = m_columns[nCol].nEditType;
    if (type != kEditBox && type != kEditDropList) return;
    CRect rc;
    if (!GetSubItemRect(nItem, nCol, LVIR_BOUNDS, rc)) return;
    // Subitem 0's bounds are the whole row.
    if (nCol == 0) rc.right = rc.left + GetColumnWidth(0);
    if (type == kEditBox) {
        if (!m_pEdit) return;
        // The target cell is recorded before the editor takes the focus, so its kill-focus commit
        // writes to this cell.
        m_nEditItem = nItem;
        m_nEditCol = nCol;
        m_pEdit->MoveWindow(&rc, TRUE);
        m_pEdit->SetWindowText(GetItemText(nItem, nCol));
        m_pEdit->ShowWindow(SW_SHOW);
        // Selecting all the text makes typing replace the old value.
        m_pEdit->SetSel(0, -1);
        m_pEdit->SetFocus();
        if (m_pCombo) m_pCombo->ShowWindow(SW_HIDE);
        return;
    }
    if (!m_pCombo) return;
    FillDropList(m_columns[nCol].strOptions);
    const CString text = GetItemText(nItem, nCol);
    // An exact match is selected. Otherwise the cell text is typed into the edit part: with
    // options "A" and "B" and cell text "C", nothing is selected and "C" is shown.
    const int found = m_pCombo->FindStringExact(0, text);
    if (found >= 0) {
        m_pCombo->SetCurSel(found);
    } else {
        m_pCombo->SetCurSel(-1);
        m_pCombo->SetWindowText(text);
    }
    m_nEditItem = nItem;
    m_nEditCol = nCol;
    m_pCombo->ShowWindow(SW_SHOW);
    // In a CBS_DROPDOWN combo, the window height also sets the height of the dropped list.
    rc.bottom += 200;  // the drop-down's height
    m_pCombo->MoveWindow(&rc);
    m_pCombo->SetFocus();
}

void CThemeListCtrl::EndCellEdit() {
    // If both editors are shown, only the edit box commits.
    if (IsEditorShown(m_pEdit))
        CommitEditBox();
    else if (IsEditorShown(m_pCombo))
        CommitCombo();
}

// A commit happens once per edit: only while the editor is shown and its
// cell still exists. The list takes the focus before the editor hides, so
// the focus never stays in a hidden window, and the kill-focus that this
// causes finds the commit under way.
void CThemeListCtrl::CommitEditBox() {
    if (m_bCommitting || !IsEditorShown(m_pEdit)) return;
    m_bCommitting = TRUE;
    const int item = m_nEditItem;
    const int col = m_nEditCol;
    // The text is written only to a cell that still exists, but the editor is hidden either way.
    const BOOL valid = CellExists(item, col);
    if (valid) {
        CString text;
        m_pEdit->GetWindowText(text);
        SetItemText(item, col, text);
    }
    if (FocusIsIn(m_pEdit)) SetFocus();
    m_pEdit->ShowWindow(SW_HIDE);
    m_bCommitting = FALSE;
    // The notification goes out after the flag is cleared and the editor hidden, so the parent's
    // handler can start a new edit.
    if (valid) SendCellNotify(NM_LIST_CELLEDITED, item, col);
}

void CThemeListCtrl::CommitCombo() {
    if (m_bCommitting || !IsEditorShown(m_pCombo)) return;
    m_bCommitting = TRUE;
    const int item = m_nEditItem;
    const int col = m_nEditCol;
    const BOOL valid = CellExists(item, col);
    if (valid) {
        CString text;
        const int sel = m_pCombo->GetCurSel();
        // During CBN_SELCHANGE the edit part still holds the old text, so a selected entry is read
        // from the list instead; typed text counts only when nothing is selected.
        if (sel >= 0)
            m_pCombo->GetLBText(sel, text);
        else
            m_pCombo->GetWindowText(text);
        SetItemText(item, col, text);
    }
    // The dropped list is closed before the combo hides.
    if (m_pCombo->GetDroppedState()) m_pCombo->ShowDropDown(FALSE);
    if (FocusIsIn(m_pCombo)) SetFocus();
    m_pCombo->ShowWindow(SW_HIDE);
    m_bCommitting = FALSE;
    if (valid) SendCellNotify(NM_LIST_CELLEDITED, item, col);
    // Reset after the notification, so a parent calling GetEditItem inside it still sees the
    // edited cell.
    m_nEditItem = -1;
    m_nEditCol = -1;
}

void CThemeListCtrl::OnEditKillFocus() { CommitEditBox(); }

// Any selection change commits at once, including a choice made with the arrow keys inside the
// combo.
void CThemeListCtrl::OnComboEnd() { CommitCombo(); }
