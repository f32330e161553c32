/*
 * The skinned list box keeps its strings, item data and item heights in a hidden standard list box
 * and paints the visible rows itself. Painting goes into a memory bitmap and works from the inner
 * list's top index and this box's own m_nSelection. The inner list shows only as the scroll-bar
 * strip, and only when the rows overflow; its scroll messages are posted back here so the painted
 * rows follow it. Mouse releases are hit-tested against the row area. Releases, double clicks on a
 * row, focus changes and the inner list's error and cancel codes reach the notify window as
 * WM_COMMAND with LBN codes. Without an inner list, the item calls return LB_ERR or 0, or leave a
 * string empty.
 */
#include "ThemeClass/lists/ThemeListBox.h"

#include "ThemeClass/draw/ThemeDraw.h"

namespace {

// The hidden standard list: its scroll bar moves the rows, so each scroll
// message is posted to the skinned box as well, which repaints from the new
// top row.
class CInnerListBox : public CListBox {
public:
    // Posted, not sent, so the standard list finishes the scroll first. When the box repaints,
    // GetTopIndex already gives the new top row.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_VSCROLL) {
            HWND hParent = ::GetParent(m_hWnd);
            if (hParent) ::PostMessageA(hParent, WM_VSCROLL, wParam, lParam);
        }
        return CListBox::WindowProc(message, wParam, lParam);
    }
};

skin::Rect ToSkin(const RECT& r) { return skin::Rect{r.left, r.top, r.right, r.bottom}; }
CRect ToCRect(const skin::Rect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

}  // namespace

// The inner list's id is kInnerId, so its LBN_ERRSPACE and LBN_SELCANCEL come here and are passed
// on.
BEGIN_MESSAGE_MAP(CThemeListBox, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_MOUSEWHEEL()
ON_LBN_ERRSPACE(CThemeListBox::kInnerId, OnInnerErrSpace)
ON_LBN_SELCANCEL(CThemeListBox::kInnerId, OnInnerSelCancel)
END_MESSAGE_MAP()

CThemeListBox::CThemeListBox() { SetDefaultSkin(); }

// Frees the inner list if OnDestroy did not; OnDestroy nulls the pointer, so nothing is freed
// twice. The tool tip window is destroyed only here.
CThemeListBox::~CThemeListBox() {
    if (m_pInner) {
        if (m_pInner->GetSafeHwnd()) m_pInner->DestroyWindow();
        delete m_pInner;
        m_pInner = nullptr;
    }
    if (m_toolTip.GetSafeHwnd()) m_toolTip.DestroyWindow();
}

// The normal text colour and the selected text colour follow the system colours at the time this
// runs.
void CThemeListBox::SetDefaultSkin() {
    m_nFontSize = 12;
    m_nAlignFormat = DT_CENTER | DT_VCENTER;
    m_bFontBold = FALSE;
    m_colors.state1 = ::GetSysColor(COLOR_WINDOWTEXT);
    m_colors.state2 = 0x00F6FE;
    m_colors.state3 = 0x0D0DCF;
    m_colors.selectText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_colors.selectBack = 0xCC9933;
    m_colors.back1 = 0xFFFFFF;
    m_colors.back2 = 0xFFE6D2;
    m_clrFrame = 0xC8C8C8;
    m_nItemHeight = 16;
    m_nLeftGap = 2;
    m_nRightGap = 2;
    m_nOutlineThick = 1;
    m_clrOutlineLT = 0xA47B4E;
    m_clrOutlineRB = 0xC8C3C0;
    m_clrBack = 0xE1EAE7;
    m_bVScroll = TRUE;
}

BOOL CThemeListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                           CCreateContext* pContext) {
    // The parent is the default notify window, and nID is the id in every WM_COMMAND and WM_NOTIFY
    // report. SetNotifyWnd may replace the window later.
    m_hNotifyWnd = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    m_nCtrlId = nID;
    return CWnd::Create(nullptr, nullptr, dwStyle, rect, pParentWnd, nID, pContext);
}

BOOL CThemeListBox::PreCreateWindow(CREATESTRUCT& cs) {
    if (m_bPopup) {
        // A popup is never also a child: the pair is undefined.
        cs.style = (cs.style & ~static_cast<LONG>(WS_CHILD)) | static_cast<LONG>(WS_POPUP);
        // For a popup, hMenu is a menu handle rather than a child id, so the id passed in must not
        // reach it. m_nCtrlId still keeps the id for reports.
        cs.hMenu = nullptr;
    }
    // The strip is the inner list's: the rows never paint over it.
    cs.style |= WS_CLIPCHILDREN;
    return CWnd::PreCreateWindow(cs);
}

LRESULT CThemeListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Every message is offered to the tool tip first. WM_VSCROLL here includes the inner list's
    // post: focus comes back to the box, and the rows repaint from the new top row.
    m_toolTip.RelayFrom(this, message, wParam, lParam);
    if (message == WM_VSCROLL) {
        SetFocus();
        Invalidate(FALSE);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- lifecycle

int CThemeListBox::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    // Created with a scroll bar and then hidden; UpdateScrollBar shows it when the rows overflow.
    // LBS_NOINTEGRALHEIGHT keeps the height it is given, and LayoutInner replaces the placeholder
    // rectangle. If creation fails, the box still exists but holds no items.
    m_pInner = new CInnerListBox;
    if (!m_pInner->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT,
                          CRect(10, 10, 30, 30), this, kInnerId)) {
        delete m_pInner;
        m_pInner = nullptr;
        return 0;
    }
    m_pInner->ShowWindow(SW_HIDE);
    return 0;
}

void CThemeListBox::OnDestroy() {
    // The tool tip's tool is removed here; its window is destroyed in the destructor.
    CWnd::OnDestroy();
    if (m_pInner) {
        if (m_pInner->GetSafeHwnd()) m_pInner->DestroyWindow();
        delete m_pInner;
        m_pInner = nullptr;
    }
    m_toolTip.RemoveTool();
}

void CThemeListBox::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // Sizes of 20 pixels or less are ignored, so the strip stays where it was.
    if (cx > 20 && cy > 20) {
        LayoutInner();
        // A new height can end or start the rows' overflow: the strip is
        // decided again, or a standard list that no longer scrolls would
        // paint its own rows in it.
        UpdateScrollBar();
        // The tool's area follows the new size; its text is applied again unchanged.
        if (m_toolTip.GetSafeHwnd()) m_toolTip.UpdateTool(m_toolTip.GetText());
    }
}

// ---- geometry

skin::Rect CThemeListBox::ClientRect() const {
    CRect rc;
    if (GetSafeHwnd()) GetClientRect(&rc);
    return ToSkin(rc);
}

// The strip's own visible style: while the list itself is hidden (a combo
// box's drop-down list between drops) IsWindowVisible answers FALSE for it
// whatever it will show.
BOOL CThemeListBox::IsStripShown() const {
    return m_pInner && m_pInner->GetSafeHwnd() && (m_pInner->GetStyle() & WS_VISIBLE) != 0;
}

skin::Rect CThemeListBox::RowArea() const {
    // The rows stop short of the strip only while the strip is shown, so a list whose rows fit
    // uses the full width.
    return skin::ListRowArea(ClientRect(), m_nOutlineThick, IsStripShown() != FALSE);
}

// The inner list's first-row height is the real row height. With no inner list, or an answer of
// zero or LB_ERR, m_nItemHeight is used.
int CThemeListBox::ItemHeight() const {
    if (!m_pInner || !m_pInner->GetSafeHwnd()) return m_nItemHeight;
    const int h = m_pInner->GetItemHeight(0);
    return h > 0 ? h : m_nItemHeight;
}

void CThemeListBox::LayoutInner() {
    if (!m_pInner || !m_pInner->GetSafeHwnd()) return;
    // The inner list always takes the strip rectangle, shown or not, so showing it later needs no
    // move.
    m_pInner->MoveWindow(ToCRect(skin::ListStripRect(ClientRect(), m_nOutlineThick)), TRUE);
}

void CThemeListBox::UpdateScrollBar() {
    if (!m_pInner || !m_pInner->GetSafeHwnd()) return;
    // Shown only when scrolling is allowed and ListRowsOverflow finds that the items do not fit
    // the client inside the outline. ShowWindow is called only on a change, and SW_SHOWNOACTIVATE
    // leaves focus where it is.
    const bool show = m_bVScroll && skin::ListRowsOverflow(GetCount(), ItemHeight(), ClientRect(),
                                                           m_nOutlineThick);
    if (show != (IsStripShown() != FALSE)) m_pInner->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

// ---- items

int CThemeListBox::AddString(LPCTSTR lpszItem) { return AddString(lpszItem, 0); }

// Each new row gets m_nItemHeight, so rows added after SetItemHeight match the older ones. The
// data and height are set only when the add succeeded. The strip is decided again, because one
// more row can start an overflow.
int CThemeListBox::AddString(LPCTSTR lpszItem, DWORD_PTR dwData) {
    if (!m_pInner || !m_pInner->GetSafeHwnd()) return LB_ERR;
    const int n = m_pInner->AddString(lpszItem);
    if (n >= 0) {
        m_pInner->SetItemData(n, dwData);
        m_pInner->SetItemHeight(n, static_cast<UINT>(m_nItemHeight));
    }
    UpdateScrollBar();
    Invalidate(FALSE);
    return n;
}

int CThemeListBox::InsertString(int nIndex, LPCTSTR lpszItem) {
    if (!m_pInner || !m_pInner->GetSafeHwnd()) return LB_ERR;
    const int n = m_pInner->InsertString(nIndex, lpszItem);
    UpdateScrollBar();
    Invalidate(FALSE);
    return n;
}

int CThemeListBox::DeleteString(UINT nIndex) {
    if (!m_pInner || !m_pInner->GetSafeHwnd()) return LB_ERR;
    const int n = m_pInner->DeleteString(nIndex);
    UpdateScrollBar();
    Invalidate(FALSE);
    return n;
}

void CThemeListBox::ResetContent() {
    if (!m_pInner || !m_pInner->GetSafeHwnd()) return;
    m_pInner->ResetContent();
    Invalidate(FALSE);
}

int CThemeListBox::GetCount() const {
    return m_pInner && m_pInner->GetSafeHwnd() ? m_pInner->GetCount() : 0;
}

int CThemeListBox::GetText(int nIndex, LPTSTR lpszBuffer) const {
    if (!m_pInner || !m_pInner->GetSafeHwnd()) return LB_ERR;
    return m_pInner->GetText(nIndex, lpszBuffer);
}

void CThemeListBox::GetText(int nIndex, CString& rString) const {
    rString.Empty();
    if (m_pInner && m_pInner->GetSafeHwnd()) m_pInner->GetText(nIndex, rString);
}

int CThemeListBox::SelectString(int nStartAfter, LPCTSTR lpszItem) {
    if (!m_pInner || !m_pInner->GetSafeHwnd()) return LB_ERR;
    return m_pInner->SelectString(nStartAfter, lpszItem);
}

int CThemeListBox::SetCurSel(int nSelect) {
    // For a count of 3, only 0 to 2 are accepted; -1 or 3 return LB_ERR and leave m_nSelection
    // unchanged. The inner list is selected too, which scrolls the row into view there.
    if (nSelect < 0 || nSelect >= GetCount()) return LB_ERR;
    m_nSelection = nSelect;
    Invalidate(FALSE);
    return m_pInner->SetCurSel(nSelect);
}

DWORD_PTR CThemeListBox::GetItemData(int nIndex) const {
    if (!m_pInner || !m_pInner->GetSafeHwnd()) return static_cast<DWORD_PTR>(LB_ERR);
    return m_pInner->GetItemData(nIndex);
}

int CThemeListBox::SetItemDataAndRedraw(int nIndex, DWORD_PTR dwData) {
    if (!m_pInner || !m_pInner->GetSafeHwnd()) return LB_ERR;
    const int r = m_pInner->SetItemData(nIndex, dwData);
    Invalidate(FALSE);
    return r;
}

int CThemeListBox::GetItemHeight(int nIndex) const {
    if (!m_pInner || !m_pInner->GetSafeHwnd()) return LB_ERR;
    return m_pInner->GetItemHeight(nIndex);
}

int CThemeListBox::GetTopIndex() const {
    if (!m_pInner || !m_pInner->GetSafeHwnd()) return 0;
    return m_pInner->GetTopIndex();
}

// ---- setters that act

void CThemeListBox::SetVScroll(BOOL bShow) {
    m_bVScroll = bShow;
    UpdateScrollBar();
}

void CThemeListBox::SetItemHeight(int nHeight) {
    // Stored first, so rows added later get it even when no inner list exists yet. It is then
    // applied to each existing row.
    m_nItemHeight = nHeight;
    if (!m_pInner || !m_pInner->GetSafeHwnd()) return;
    const int n = m_pInner->GetCount();
    for (int i = 0; i < n; ++i) m_pInner->SetItemHeight(i, static_cast<UINT>(nHeight));
}

void CThemeListBox::SetSelectColors(COLORREF clrFont, COLORREF clrBack) {
    m_colors.selectText = clrFont;
    m_colors.selectBack = clrBack;
}

void CThemeListBox::SetNormalBackColors(COLORREF clrBack1, COLORREF clrBack2) {
    m_colors.back1 = clrBack1;
    m_colors.back2 = clrBack2;
}

void CThemeListBox::SetOutlineColors(COLORREF clrLT, COLORREF clrRB) {
    m_clrOutlineLT = clrLT;
    m_clrOutlineRB = clrRB;
}

void CThemeListBox::SetOutline(COLORREF clrLT, COLORREF clrRB, int nThick) {
    SetOutlineColors(clrLT, clrRB);
    m_nOutlineThick = nThick;
    // A new outline width moves the strip inside it.
    LayoutInner();
}

void CThemeListBox::SetOutlineFrame(COLORREF clrLT, COLORREF clrRB, int nThick, COLORREF clrFrame,
                                    COLORREF clrBack) {
    m_clrFrame = clrFrame;
    m_clrBack = clrBack;
    SetOutline(clrLT, clrRB, nThick);
}

void CThemeListBox::SetGaps(int nLeft, int nRight) {
    m_nLeftGap = nLeft;
    m_nRightGap = nRight;
    if (GetSafeHwnd()) Invalidate(FALSE);
}

void CThemeListBox::SetFontColors(COLORREF clrState1, COLORREF clrState2, COLORREF clrState3) {
    m_colors.state1 = clrState1;
    m_colors.state2 = clrState2;
    m_colors.state3 = clrState3;
}

void CThemeListBox::SetTextColors(COLORREF clrState1, COLORREF clrState2, COLORREF clrState3,
                                  COLORREF clrBack1, COLORREF clrBack2) {
    SetFontColors(clrState1, clrState2, clrState3);
    SetNormalBackColors(clrBack1, clrBack2);
}

void CThemeListBox::SetToolTipText(LPCTSTR lpszText) {
    // Nothing happens before the window exists.
    if (GetSafeHwnd()) SetControlToolTip(m_toolTip, this, lpszText);
}

void CThemeListBox::SetTransparent(BYTE nAlpha) {
    // 0 does nothing, and so does a box without a window. The function is looked up in user32 at
    // run time; if it is missing, the box stays opaque.
    if (nAlpha == 0 || !GetSafeHwnd()) return;
    using SetLayeredFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
    HMODULE user = ::GetModuleHandleA("USER32.DLL");
    if (!user) return;
    const SetLayeredFn fn = reinterpret_cast<SetLayeredFn>(
        reinterpret_cast<void*>(::GetProcAddress(user, "SetLayeredWindowAttributes")));
    if (!fn) return;
    // WS_EX_LAYERED must be set before the alpha. LWA_ALPHA applies nAlpha to the whole window,
    // where 255 is opaque.
    ModifyStyleEx(0, WS_EX_LAYERED);
    fn(m_hWnd, 0, nAlpha, LWA_ALPHA);
}

// ---- notifications

BOOL CThemeListBox::NotifyTargetAlive() const { return m_hNotifyWnd && ::IsWindow(m_hNotifyWnd); }

// Shaped like a standard list's report: the id and the code in wParam, hWndParam in lParam. Focus
// codes put the other window in lParam; the other codes put this box there.
void CThemeListBox::SendCommand(UINT nCode, HWND hWndParam) {
    if (!NotifyTargetAlive()) return;
    ::SendMessageA(m_hNotifyWnd, WM_COMMAND, MAKEWPARAM(m_nCtrlId, nCode),
                   reinterpret_cast<LPARAM>(hWndParam));
}

// The block lives on this stack frame. SendMessage returns only after the receiver has handled it,
// so the pointer stays valid for the receiver.
LRESULT CThemeListBox::NotifyWnd(int nValue1, int nValue2, int nCode) {
    if (!GetSafeHwnd() || !NotifyTargetAlive()) return 0;
    ListBoxNotify n = {};
    n.hdr.hwndFrom = m_hWnd;
    n.hdr.idFrom = m_nCtrlId;
    n.hdr.code = static_cast<UINT>(nCode);
    n.value1 = nValue1;
    n.value2 = nValue2;
    return ::SendMessageA(m_hNotifyWnd, WM_NOTIFY, m_nCtrlId, reinterpret_cast<LPARAM>(&n));
}

// Passed on with this box as the source window, so the notify window never sees the hidden inner
// list.
void CThemeListBox::OnInnerErrSpace() { SendCommand(static_cast<UINT>(LBN_ERRSPACE), m_hWnd); }

void CThemeListBox::OnInnerSelCancel() { SendCommand(LBN_SELCANCEL, m_hWnd); }

// ---- painting

void CThemeListBox::PaintItems(CDC* pDC) {
    // The pen draws each row's bottom line in the frame colour. The font is FW_THIN unless bold is
    // set.
    CPen pen(PS_SOLID, 1, m_clrFrame);
    CFont font;
    font.CreateFont(m_nFontSize, 0, 0, 0, m_bFontBold ? FW_BOLD : FW_THIN, FALSE, FALSE, FALSE,
                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH, skin::kSkinFontFace);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CFont* pOldFont = pDC->SelectObject(&font);
    pDC->SetBkMode(TRANSPARENT);

    const skin::Rect area = RowArea();
    const int count = GetCount();
    // The plan gives the visible rows, counted from the top index, and the area left below the
    // last row.
    const skin::ListPaintPlan plan =
        skin::PlanListRows(area, m_nLeftGap, m_nRightGap, GetTopIndex(), count, ItemHeight());
    for (const skin::ListRow& row : plan.rows) {
        const skin::ListBoxRowLook look =
            skin::ListRowLook(m_colors, row.index, m_nSelection, GetItemData(row.index));
        CRect rc = ToCRect(row.rect);
        pDC->FillSolidRect(&rc, look.back);
        pDC->MoveTo(rc.left, rc.bottom - 1);
        pDC->LineTo(rc.right, rc.bottom - 1);
        pDC->SetTextColor(look.text);
        CString text;
        GetText(row.index, text);
        pDC->DrawText(text, &rc, m_nAlignFormat | DT_SINGLELINE);
    }
    if (!plan.below.IsEmpty()) {
        CRect rc = ToCRect(plan.below);
        pDC->FillSolidRect(&rc, m_clrBack);
    }
    // Painted after the rows, so the gaps show the back colour over any row fill or text beneath
    // them.
    if (m_nLeftGap > 0)
        pDC->FillSolidRect(area.left, area.top, m_nLeftGap, area.Height(), m_clrBack);
    if (m_nRightGap > 0)
        pDC->FillSolidRect(area.right - m_nRightGap, area.top, m_nRightGap, area.Height(),
                           m_clrBack);

    pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldPen);
}

void CThemeListBox::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // A zero-size client would need a zero-size bitmap, so nothing is painted.
    if (rc.IsRectEmpty()) return;
    // Into a memory picture first, then one blit: no flicker while the rows
    // scroll.
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap bm;
    bm.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
    CBitmap* pOldBm = mem.SelectObject(&bm);
    // The whole picture starts in the back colour; PaintItems then covers the row area and the
    // outline is drawn over the edges.
    mem.FillSolidRect(&rc, m_clrBack);
    PaintItems(&mem);
    CRect r = rc;
    r.right -= 1;
    r.bottom -= 1;
    for (int i = 0; i < m_nOutlineThick; ++i) {
        Draw3DOutline(r.left, r.top, r.right, r.bottom, m_clrOutlineLT, m_clrOutlineLT,
                      m_clrOutlineRB, m_clrOutlineRB, &mem);
        r.DeflateRect(1, 1);
    }
    // One blit copies the full client, so each pixel changes once per paint.
    dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
    mem.SelectObject(pOldBm);
}

// Erasing is skipped: OnPaint's blit covers the whole client, and an erase first would flicker.
BOOL CThemeListBox::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- mouse and focus

void CThemeListBox::OnLButtonDown(UINT nFlags, CPoint point) {
    // Focus on press, so a later LBN_KILLFOCUS can tell the notify window that the box lost it.
    SetFocus();
    CWnd::OnLButtonDown(nFlags, point);
}

void CThemeListBox::OnLButtonUp(UINT nFlags, CPoint point) {
    const skin::Rect area = RowArea();
    const int top = GetTopIndex();
    const int count = GetCount();
    const int h = ItemHeight();
    // The selection changes on release. Only the old and the new rows repaint, and a row whose
    // rectangle is empty is skipped. LBN_SELCHANGE is sent even when the release misses every row.
    const int hit = skin::ListHitTest(area, top, count, h, point.x, point.y);
    if (hit >= 0) {
        const int old = m_nSelection;
        m_nSelection = hit;
        const CRect rcOld = ToCRect(skin::ListItemRect(area, top, count, h, old));
        const CRect rcNew = ToCRect(skin::ListItemRect(area, top, count, h, hit));
        if (!rcOld.IsRectEmpty()) InvalidateRect(&rcOld, FALSE);
        if (!rcNew.IsRectEmpty()) InvalidateRect(&rcNew, FALSE);
    }
    SendCommand(LBN_SELCHANGE, m_hWnd);
    CWnd::OnLButtonUp(nFlags, point);
}

void CThemeListBox::OnLButtonDblClk(UINT nFlags, CPoint point) {
    const int hit =
        skin::ListHitTest(RowArea(), GetTopIndex(), GetCount(), ItemHeight(), point.x, point.y);
    // LBN_DBLCLK is sent only when the double click lands on a row.
    if (hit >= 0) SendCommand(LBN_DBLCLK, m_hWnd);
    CWnd::OnLButtonDblClk(nFlags, point);
}

void CThemeListBox::OnSetFocus(CWnd* pOldWnd) {
    CWnd::OnSetFocus(pOldWnd);
    // lParam carries the window that had focus before.
    SendCommand(LBN_SETFOCUS, pOldWnd ? pOldWnd->GetSafeHwnd() : nullptr);
}

void CThemeListBox::OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
    // lParam carries the window gaining focus; the combo's OnCommand reads it to decide where
    // focus goes on close.
    SendCommand(LBN_KILLFOCUS, pNewWnd ? pNewWnd->GetSafeHwnd() : nullptr);
}

BOOL CThemeListBox::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    int newTop = 0;
    // ListWheelTop derives the new top row from the wheel delta. SetTopIndex posts no WM_VSCROLL,
    // so the repaint is done here, and only when the inner list's top row actually changed.
    if (m_pInner && m_pInner->GetSafeHwnd() && skin::ListWheelTop(GetTopIndex(), zDelta, &newTop)) {
        // This box's own top row before and after: another box's wheel
        // must not decide whether this one repaints.
        const int before = GetTopIndex();
        m_pInner->SetTopIndex(newTop);
        if (GetTopIndex() != before) Invalidate(FALSE);
    }
    return CWnd::OnMouseWheel(nFlags, zDelta, pt);
}
