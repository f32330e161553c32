// Windows of the class library in real windows: creation through the hook,
// message maps, reflection to child objects, notification dispatch by id
// and code, the handle map, subclassing, and a window that deletes itself
// while one of its own messages is still being dispatched.
#include "classlib/afxwin.h"

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/harness.h"

namespace {

// Runs the thread's messages for at most ms milliseconds, or until done().
bool PumpUntil(DWORD ms, const std::function<bool()>& done) {
    // Passes the arguments to the harness in its order, predicate first and time limit second.
    // Callers here ignore the result and check their own state afterwards.
    return uitest::PumpTranslatedUntil(done, ms);
}
// Runs messages for the whole span with no stop condition. Tests use it to let timers, posted
// messages and window mapping settle.
void Pump(DWORD ms) { uitest::PumpTranslatedFor(ms); }

// A 32-bit top-down DIB section selected into a memory DC.
struct Dib {
    // Owns the memory DC; the bitmap is selected into it for the object's whole life.
    CDC dc;
    HBITMAP hbm = nullptr;
    // The DC's previous bitmap, put back in the destructor.
    HGDIOBJ old = nullptr;
    // Points straight at the section's pixels and is valid only while hbm lives; At reads it after
    // GDI has drawn.
    DWORD* bits = nullptr;
    int w, h;
    Dib(int width, int height) : w(width), h(height) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        // A negative height makes the rows top-down, so row y starts at bits[y * w]. At depends on
        // this layout.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        // At 32 bits a pixel is one DWORD and rows need no padding, so the stride is exactly w.
        bi.bmiHeader.biBitCount = 32;
        hbm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, (void**)&bits, nullptr, 0);
        // A memory DC compatible with the screen, so the DIB can be selected into it.
        dc.CreateCompatibleDC(nullptr);
        old = SelectObject(dc.m_hDC, hbm);
    }
    // Restores the old bitmap first, because GDI will not delete a bitmap that is still selected
    // into a DC.
    ~Dib() {
        SelectObject(dc.m_hDC, old);
        DeleteObject(hbm);
    }
    // The DWORD holds blue in the low byte and red in bits 16 to 23. For example, 0x00C80000
    // becomes RGB(200, 0, 0).
    COLORREF At(int x, int y) const {
        DWORD p = bits[y * w + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

// The parent of the controls under test: a top-level window of the default
// class that records what reaches its own handlers.
class CHostWnd : public CWnd {
public:
    // Handler names in call order. HostFixture::SetUp clears it, and the notification tests
    // compare only its first entry.
    std::vector<std::string> log;
    BOOL Make() {
        // A null class name gives the library's default class. A later test checks that class's
        // double-click style and missing background brush.
        return CreateEx(WS_EX_TOPMOST, nullptr, "classlib host", WS_POPUP | WS_VISIBLE, 40, 40, 400,
                        300, nullptr, nullptr);
    }
    // The 7 written here becomes the result of the host's WM_NOTIFY, which the RightIdRightCode
    // case expects.
    afx_msg void OnClick201(NMHDR*, LRESULT* pResult) {
        log.push_back("notify201");
        *pResult = 7;
    }
    // Id 301 is shared with CClickButton, so this entry runs only when that button's reflected
    // handler declines the click.
    afx_msg void OnButtonClicked() { log.push_back("clicked300"); }
    afx_msg void OnSharedClicked() { log.push_back("clicked301"); }
    afx_msg void OnEditChange() { log.push_back("change302"); }
    // Reached only after the reflecting child's NM_RCLICK handler returns FALSE.
    afx_msg void OnShared(NMHDR*, LRESULT*) { log.push_back("shared"); }
    DECLARE_MESSAGE_MAP()
};

// Each entry needs both the code and the id to match. Id 202 with NM_CLICK and id 201 with
// NM_DBLCLK reach nothing and return 0.
BEGIN_MESSAGE_MAP(CHostWnd, CWnd)
ON_NOTIFY(NM_CLICK, 201, OnClick201)
ON_BN_CLICKED(300, OnButtonClicked)
ON_BN_CLICKED(301, OnSharedClicked)
ON_EN_CHANGE(302, OnEditChange)
ON_NOTIFY(NM_RCLICK, 203, OnShared)
END_MESSAGE_MAP()

// One host for the whole program: mapping and unmapping a top-level window
// costs Wine about two seconds here.
struct HostFixture : ::testing::Test {
    // Created once and never deleted, so it outlives every suite.
    static CHostWnd* s_host;
    // Bound when the fixture is constructed, which gtest does after SetUpTestSuite has set s_host.
    CHostWnd& host = *s_host;
    static void SetUpTestSuite() {
        // SetUpTestSuite runs once per suite, and every suite deriving from this fixture calls it.
        // This early return keeps a single host for all of them.
        if (s_host) return;
        s_host = new CHostWnd;
        ASSERT_TRUE(s_host->Make());
        // Lets the new window's queued messages run before the first test sends anything.
        Pump(50);
    }
    void SetUp() override {
        // If Make failed, s_host is still set, so later suites skip creation. This check stops
        // each of their tests from using a host with no window.
        ASSERT_NE(nullptr, s_host->m_hWnd);
        host.log.clear();
    }
    void TearDown() override {
        // Children the test left behind go now.
        while (HWND hChild = GetWindow(host.m_hWnd, GW_CHILD)) DestroyWindow(hChild);
        // Frees temporary wrappers that FromHandle made during the test, so none carries over into
        // the next test.
        CWnd::DeleteTempMap();
    }
};
CHostWnd* HostFixture::s_host = nullptr;

// --- Creation of system-class subclasses ----------------------------------------

class CCreateSpy : public CWnd {
public:
    int nCreate = 0, nPreSubclass = 0;
    HWND hWndAtPreSubclass = nullptr;
    std::string textAtCreate;
    // Turns the base's -1 into a refusal and otherwise returns 0. The class procedure still gets
    // its WM_CREATE, as the per-class checks below show.
    afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
        ++nCreate;
        if (CWnd::OnCreate(lpcs) == -1) return -1;
        return 0;
    }
    // The snapshot must already equal the final handle, which shows the object is bound to its
    // window before this hook runs.
    void PreSubclassWindow() override {
        ++nPreSubclass;
        hWndAtPreSubclass = m_hWnd;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCreateSpy, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

struct SystemClassCase {
    const char* name;
    const char* cls;
    DWORD style;
};

class SystemClassSubclass : public HostFixture,
                            public ::testing::WithParamInterface<SystemClassCase> {};

TEST_P(SystemClassSubclass, SeesCreateAndPreSubclassAndKeepsDefaultBehaviour) {
    const SystemClassCase& c = GetParam();
    CCreateSpy spy;
    ASSERT_TRUE(
        spy.Create(c.cls, "caption", WS_VISIBLE | c.style, CRect(10, 10, 150, 100), &host, 77));
    EXPECT_EQ(1, spy.nCreate);
    EXPECT_EQ(1, spy.nPreSubclass);
    EXPECT_EQ(spy.m_hWnd, spy.hWndAtPreSubclass);
    // The object itself comes back, not a temporary, so the window is in the permanent map.
    EXPECT_EQ(&spy, CWnd::FromHandlePermanent(spy.m_hWnd));
    EXPECT_EQ(77, spy.GetDlgCtrlID());
    char cls[64] = "";
    GetClassNameA(spy.m_hWnd, cls, sizeof cls);
    // Compared without case, since the name passed in and the name the system reports can differ
    // in case.
    EXPECT_STRCASEEQ(c.cls, cls);
    // The class procedure still answers (our handler passed WM_CREATE on).
    if (strcmp(c.cls, "LISTBOX") == 0) {
        // LB_ADDSTRING returns the zero-based index of the new item, 0 for the first, so the count
        // becomes 1.
        EXPECT_EQ(0, spy.SendMessage(LB_ADDSTRING, 0, (LPARAM) "a"));
        EXPECT_EQ(1, spy.SendMessage(LB_GETCOUNT));
    } else if (strcmp(c.cls, "COMBOBOX") == 0) {
        EXPECT_EQ(0, spy.SendMessage(CB_ADDSTRING, 0, (LPARAM) "a"));
        EXPECT_EQ(1, spy.SendMessage(CB_GETCOUNT));
    } else if (strcmp(c.cls, WC_LISTVIEWA) == 0) {
        // A report-style list view creates a header control. A non-zero handle shows the class's
        // own creation ran.
        EXPECT_NE(0, spy.SendMessage(LVM_GETHEADER));
    } else {
        // Button, edit and static keep the caption passed to Create.
        CString text;
        spy.GetWindowText(text);
        EXPECT_STREQ("caption", (LPCSTR)text);
    }
    spy.DestroyWindow();
    // Destroying through the object clears its handle.
    EXPECT_EQ(nullptr, spy.m_hWnd);
}

// The lambda names each instance after its case, so a failure shows, for example, ListView rather
// than an index.
INSTANTIATE_TEST_SUITE_P(
    Classes, SystemClassSubclass,
    ::testing::Values(SystemClassCase{"PushButton", "BUTTON", BS_PUSHBUTTON},
                      SystemClassCase{"OwnerDrawButton", "BUTTON", BS_OWNERDRAW},
                      SystemClassCase{"Edit", "EDIT", ES_AUTOHSCROLL},
                      SystemClassCase{"Static", "STATIC", SS_LEFT},
                      SystemClassCase{"ListBox", "LISTBOX", LBS_NOTIFY},
                      SystemClassCase{"ComboBox", "COMBOBOX", CBS_DROPDOWNLIST},
                      SystemClassCase{"ListView", WC_LISTVIEWA, LVS_REPORT}),
    [](const ::testing::TestParamInfo<SystemClassCase>& i) { return std::string(i.param.name); });

// The skinned controls' pattern: a CButton subclass made with Create.
class CSkinLikeButton : public CButton {
public:
    int nCreate = 0, nPreSubclass = 0;
    LONG_PTR styleAtPreSubclass = 0;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
        ++nCreate;
        // Same pattern as CCreateSpy, but the base is CButton, whose Create takes no class name.
        return CButton::OnCreate(lpcs) == -1 ? -1 : 0;
    }
    void PreSubclassWindow() override {
        ++nPreSubclass;
        // Reading the style here proves the window already exists with its final style when
        // PreSubclassWindow runs.
        styleAtPreSubclass = GetWindowLongPtrA(m_hWnd, GWL_STYLE);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSkinLikeButton, CButton)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(HostFixture, ButtonSubclassCreatedWithCreateGetsOnCreate) {
    CSkinLikeButton btn;
    ASSERT_TRUE(btn.Create("skin", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 60, 20), &host, 78));
    EXPECT_EQ(1, btn.nCreate);
    EXPECT_EQ(1, btn.nPreSubclass);
    EXPECT_TRUE(btn.styleAtPreSubclass & BS_OWNERDRAW) << "the style is in place before WM_CREATE";
    // WS_CHILD was not in the style passed, so Create has to add it because a parent is given.
    EXPECT_TRUE(btn.GetStyle() & WS_CHILD);
}

TEST_F(HostFixture, DefaultClassHasDoubleClicksAndNoBackgroundBrush) {
    CCreateSpy child;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 20, 20), &host, 5));
    EXPECT_EQ(1, child.nCreate);
    EXPECT_TRUE(GetClassLongPtrA(child.m_hWnd, GCL_STYLE) & CS_DBLCLKS);
    // A zero class brush means the class paints no background of its own.
    EXPECT_EQ(0, GetClassLongPtrA(child.m_hWnd, GCLP_HBRBACKGROUND));
    // The host comes back as its own permanent object, not a temporary wrapper.
    EXPECT_EQ(&host, child.GetParent());
}

class CRefuseCreate : public CWnd {
public:
    // Returning -1 from WM_CREATE makes the system's window creation fail.
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRefuseCreate, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(HostFixture, RefusedCreateFailsAndLeavesNoMapping) {
    CRefuseCreate w;
    EXPECT_FALSE(w.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 20, 20), &host, 6));
    EXPECT_EQ(nullptr, w.m_hWnd);
    EXPECT_EQ(nullptr, host.GetWindow(GW_CHILD));
}

// --- Reflection to the child object -------------------------------------------

class COwnerButton : public CButton {
public:
    int nDraw = 0;
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override {
        ++nDraw;
        // Filling with red lets the DIB checks below tell that this object drew and not the class.
        CDC::FromHandle(lpDIS->hDC)->FillSolidRect(&lpDIS->rcItem, RGB(200, 0, 0));
    }
};

class COwnerList : public CListBox {
public:
    int nMeasure = 0, nDraw = 0;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override {
        ++nMeasure;
        // This height is read back through GetItemHeight(0). The value 23 also sets the DIB height
        // in the listbox test.
        lpMIS->itemHeight = 23;
    }
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override {
        ++nDraw;
        CDC::FromHandle(lpDIS->hDC)->FillSolidRect(&lpDIS->rcItem, RGB(0, 0, 200));
    }
};

// A control that takes its own notifications and colours through its map.
class CReflectingCtl : public CWnd {
public:
    std::vector<std::string> log;
    BOOL bShareClick = FALSE;
    CBrush brush{RGB(0, 160, 0)};
    // The 5 written here is what the parent's SendMessage returns when the child takes the
    // notification (ReflectClickTakenByChild).
    afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult) {
        log.push_back("click" + std::to_string(pNMHDR->idFrom));
        *pResult = 5;
    }
    // Because this is an _EX entry, returning FALSE lets the parent's map handle the same
    // notification afterwards.
    afx_msg BOOL OnRClick(NMHDR*, LRESULT*) {
        log.push_back("rclick");
        return FALSE;  // the parent sees it too
    }
    // The number is the CTLCOLOR kind passed in. The returned brush becomes the parent's answer to
    // WM_CTLCOLOR*.
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) {
        log.push_back("ctlcolor" + std::to_string(nCtlColor));
        pDC->SetBkColor(RGB(0, 160, 0));
        return (HBRUSH)brush.m_hObject;
    }
    // Has no override marker; it is reached through the map's ON_WM_DRAWITEM_REFLECT entry. It
    // fills cyan so its effect can be told apart.
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) {
        log.push_back("drawitem");
        CDC::FromHandle(lpDIS->hDC)->FillSolidRect(&lpDIS->rcItem, RGB(0, 200, 200));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectingCtl, CWnd)
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT_EX(NM_RCLICK, OnRClick)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

class CColorStatic : public CStatic {
public:
    // The brush is a member, so its handle stays valid for as long as the static can ask for it.
    CBrush brush{RGB(0, 160, 0)};
    int nColor = 0;
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT) {
        ++nColor;
        pDC->SetBkColor(RGB(0, 160, 0));
        return (HBRUSH)brush.m_hObject;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CColorStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CClickButton : public CButton {
public:
    int nClicked = 0;
    BOOL bShare = FALSE;
    // Returning TRUE keeps BN_CLICKED from the parent. Returning FALSE (bShare) lets the host's
    // ON_BN_CLICKED(301) run as well.
    afx_msg BOOL OnClicked() {
        ++nClicked;
        return !bShare;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CClickButton, CButton)
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

TEST_F(HostFixture, OwnerDrawButtonPaintsThroughReflectedDrawItem) {
    COwnerButton btn;
    ASSERT_TRUE(btn.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 60, 40), &host, 90));
    // Invalidate followed by UpdateWindow paints at once, so the owner-draw request has come back
    // to DrawItem before the check.
    btn.Invalidate();
    btn.UpdateWindow();
    EXPECT_GT(btn.nDraw, 0) << "the window's own paint reached DrawItem";

    // The same path into a DIB: the parent gets WM_DRAWITEM, the child draws.
    Dib dib(40, 20);
    // A hand-built request sent to the parent exercises reflection without relying on when the
    // window paints.
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = 90;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = btn.m_hWnd;
    dis.hDC = dib.dc.m_hDC;
    dis.rcItem = {0, 0, 40, 20};
    int before = btn.nDraw;
    // The parent reports TRUE because the reflected DrawItem handled the message.
    EXPECT_EQ(TRUE, host.SendMessage(WM_DRAWITEM, 90, (LPARAM)&dis));
    EXPECT_EQ(before + 1, btn.nDraw);
    EXPECT_EQ(RGB(200, 0, 0), dib.At(5, 5));
    // (39, 19) is the last pixel inside rcItem, whose right and bottom edges are exclusive.
    // Filling it shows the whole rectangle was painted.
    EXPECT_EQ(RGB(200, 0, 0), dib.At(39, 19));
}

TEST_F(HostFixture, OwnerDrawListMeasuresAtCreationAndDrawsItems) {
    COwnerList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                            CRect(10, 10, 150, 150), &host, 91));
    // WM_MEASUREITEM arrives during creation, so the object must already be hooked to the window
    // at that point.
    EXPECT_GE(list.nMeasure, 1) << "WM_MEASUREITEM sent while the list was being created";
    EXPECT_EQ(23, list.GetItemHeight(0));
    list.AddString("one");
    list.AddString("two");
    // Paints both new items now, so nDraw counts at least two.
    list.UpdateWindow();
    EXPECT_GE(list.nDraw, 2);

    Dib dib(60, 23);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = 91;
    dis.itemID = 0;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = list.m_hWnd;
    dis.hDC = dib.dc.m_hDC;
    dis.rcItem = {0, 0, 60, 23};
    host.SendMessage(WM_DRAWITEM, 91, (LPARAM)&dis);
    // A pixel near the middle of item 0's rectangle. Blue means the list's DrawItem drew it
    // through the host.
    EXPECT_EQ(RGB(0, 0, 200), dib.At(30, 11));
}

TEST_F(HostFixture, DrawItemReflectEntryReachesChildMap) {
    CReflectingCtl ctl;
    ASSERT_TRUE(ctl.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 30, 30), &host, 92));
    Dib dib(10, 10);
    DRAWITEMSTRUCT dis = {};
    // The reflection uses hwndItem; the control type does not stop it.
    dis.CtlType = ODT_STATIC;
    dis.CtlID = 92;
    dis.hwndItem = ctl.m_hWnd;
    dis.hDC = dib.dc.m_hDC;
    dis.rcItem = {0, 0, 10, 10};
    host.SendMessage(WM_DRAWITEM, 92, (LPARAM)&dis);
    // Exactly one entry: the draw request reached DrawItem and triggered no colour or notify
    // entry.
    ASSERT_EQ(1u, ctl.log.size());
    EXPECT_EQ("drawitem", ctl.log[0]);
    EXPECT_EQ(RGB(0, 200, 200), dib.At(9, 9));
}

TEST_F(HostFixture, CtlColorReflectedPaintsStaticBackground) {
    CColorStatic st;
    ASSERT_TRUE(st.Create("", WS_VISIBLE | SS_LEFT, CRect(10, 10, 50, 30), &host, 93));
    // The static paints into our DIB and asks its parent for colours.
    Dib dib(40, 20);
    dib.dc.FillSolidRect(0, 0, 40, 20, RGB(255, 255, 255));
    // WM_PRINTCLIENT and WM_PAINT are both sent with the DIB's DC, so the static paints into the
    // DIB and not into its window.
    st.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.dc.m_hDC, PRF_CLIENT | PRF_ERASEBKGND);
    st.SendMessage(WM_PAINT, (WPARAM)dib.dc.m_hDC, 0);
    EXPECT_GE(st.nColor, 1);
    // The middle pixel shows the reflected brush's green instead of the white the DIB was filled
    // with.
    EXPECT_EQ(RGB(0, 160, 0), dib.At(20, 10));

    // Directly: the parent's answer is the child's brush.
    LRESULT hbr = host.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dib.dc.m_hDC, (LPARAM)st.m_hWnd);
    EXPECT_EQ((LRESULT)st.brush.m_hObject, hbr);
}

struct NotifyCase {
    const char* name;
    UINT idFrom;
    UINT code;
    // Only the first entry each map logged is compared.
    const char* childLog;  // what the child's map saw ("" nothing)
    const char* hostLog;   // what the parent's map saw ("" nothing)
    LRESULT result;
};

class NotifyDispatch : public HostFixture, public ::testing::WithParamInterface<NotifyCase> {};

TEST_P(NotifyDispatch, ByIdAndCode) {
    const NotifyCase& c = GetParam();
    // A plain child (no reflection entries) and a reflecting one.
    CWnd plain;
    CReflectingCtl refl;
    // The plain child carries the case's id. The reflecting child uses 900, so reflection depends
    // on hwndFrom and not on the id.
    ASSERT_TRUE(plain.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &host, c.idFrom));
    ASSERT_TRUE(refl.Create(nullptr, nullptr, WS_VISIBLE, CRect(20, 0, 30, 10), &host, 900));
    // Cases named Reflect* address the reflecting child through hwndFrom; the rest address the
    // plain child.
    bool toReflecting = strncmp(c.name, "Reflect", 7) == 0;
    NMHDR hdr = {};
    hdr.hwndFrom = toReflecting ? refl.m_hWnd : plain.m_hWnd;
    hdr.idFrom = c.idFrom;
    hdr.code = c.code;
    LRESULT r = host.SendMessage(WM_NOTIFY, c.idFrom, (LPARAM)&hdr);
    std::string childSaw = refl.log.empty() ? "" : refl.log[0];
    std::string hostSaw = host.log.empty() ? "" : host.log[0];
    EXPECT_EQ(c.childLog, childSaw);
    EXPECT_EQ(c.hostLog, hostSaw);
    // The result is whatever the handler that took the notification wrote to pResult; with no
    // handler it is 0.
    EXPECT_EQ(c.result, r);
}

// ReflectExDeclinedReachesParent: the child logs rclick and returns FALSE, then the host's id 203
// entry logs shared. Neither sets a result, so it stays 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotifyDispatch,
    ::testing::Values(
        NotifyCase{"RightIdRightCode", 201, (UINT)NM_CLICK, "", "notify201", 7},
        NotifyCase{"RightCodeOtherId", 202, (UINT)NM_CLICK, "", "", 0},
        NotifyCase{"RightIdOtherCode", 201, (UINT)NM_DBLCLK, "", "", 0},
        NotifyCase{"ReflectClickTakenByChild", 201, (UINT)NM_CLICK, "click201", "", 5},
        NotifyCase{"ReflectExDeclinedReachesParent", 203, (UINT)NM_RCLICK, "rclick", "shared", 0},
        NotifyCase{"ReflectOtherCodeGoesToParentMap", 201, (UINT)NM_DBLCLK, "", "", 0}),
    [](const ::testing::TestParamInfo<NotifyCase>& i) { return std::string(i.param.name); });

TEST_F(HostFixture, NotificationAboutItselfIsNotReflectedBackToItself) {
    CReflectingCtl ctl;
    ASSERT_TRUE(ctl.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &host, 905));
    // The fields are hwndFrom, idFrom and code, in that order.
    NMHDR hdr = {ctl.m_hWnd, 905, (UINT)NM_CLICK};
    // Sent to the control itself: reflect entries answer only the copy that arrives through its
    // parent, so the log must stay empty.
    ctl.SendMessage(WM_NOTIFY, 905, (LPARAM)&hdr);
    EXPECT_TRUE(ctl.log.empty()) << "its reflect entries serve its parent's copy only";
    host.SendMessage(WM_NOTIFY, 905, (LPARAM)&hdr);
    ASSERT_EQ(1u, ctl.log.size());
    EXPECT_EQ("click905", ctl.log[0]);
}

TEST_F(HostFixture, ControlCommandsReflectThenReachParent) {
    struct Case {
        const char* name;
        BOOL share;
        int childCount;
        size_t hostCount;
    } cases[] = {{"child takes it", FALSE, 1, 0}, {"child shares it", TRUE, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.log.clear();
        CClickButton btn;
        btn.bShare = c.share;
        // Id 301 matches the host's ON_BN_CLICKED(301) entry.
        ASSERT_TRUE(btn.Create("b", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 40, 20), &host, 301));
        // BM_CLICK makes the button send BN_CLICKED to its parent before the call returns.
        btn.SendMessage(BM_CLICK);
        EXPECT_EQ(c.childCount, btn.nClicked);
        EXPECT_EQ(c.hostCount, host.log.size());
        if (c.hostCount) {
            EXPECT_EQ("clicked301", host.log[0]);
        }
        // Destroyed in each pass, so the next case can reuse id 301 under the same host.
        btn.DestroyWindow();
    }
    // A plain button and an edit: ON_BN_CLICKED / ON_EN_CHANGE by id.
    host.log.clear();
    CButton plain;
    CEdit edit;
    ASSERT_TRUE(plain.Create("p", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 30, 40, 50), &host, 300));
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(50, 30, 150, 50), &host, 302));
    plain.SendMessage(BM_CLICK);
    // Setting an edit's text sends EN_CHANGE to the parent, so the log has exactly two entries in
    // this order.
    edit.SetWindowText("x");
    ASSERT_EQ(2u, host.log.size());
    EXPECT_EQ("clicked300", host.log[0]);
    EXPECT_EQ("change302", host.log[1]);
}

// --- Self-deletion while dispatching ------------------------------------------

// Freed objects of this class are poisoned and kept, never returned to the
// heap: a dispatcher that writes to one after it was deleted changes bytes
// the test then finds.
struct Graveyard {
    std::vector<std::pair<unsigned char*, size_t>> graves;
    // Every byte must still be 0xDD, the fill operator delete wrote. Any other byte means
    // something wrote to the object after it was freed.
    bool Untouched() const {
        for (const auto& g : graves)
            for (size_t i = 0; i < g.second; ++i)
                if (g.first[i] != 0xDD) return false;
        return true;
    }
    void Clear() {
        // Only here is the memory freed, after the checks have read it.
        for (const auto& g : graves) ::operator delete(g.first);
        graves.clear();
    }
};
Graveyard g_graveyard;

class CSelfDeleting : public CWnd {
public:
    // Constructed minus destroyed objects; the test expects 1 while alive and 0 after deletion.
    static int s_live;
    static int s_postNcDestroy;
    // 0 destroy in the handler, 1 destroy in a nested message, 2 the
    // handler deletes the object outright (its window goes with it)
    int nMode = 0;
    CSelfDeleting() { ++s_live; }
    ~CSelfDeleting() override { --s_live; }
    // Paired with the class delete below, so every instance is allocated and freed through this
    // class.
    static void* operator new(size_t n) { return ::operator new(n); }
    // Poisons the whole object and keeps its memory out of the heap. A late write therefore
    // changes these bytes and cannot land in reused memory.
    static void operator delete(void* p, size_t n) {
        memset(p, 0xDD, n);
        g_graveyard.graves.push_back({(unsigned char*)p, n});
    }
    // Deletes the object when the window's last message has run. The test requires this only after
    // the outermost dispatch has returned.
    void PostNcDestroy() override {
        ++s_postNcDestroy;
        delete this;
    }
    afx_msg void OnLButtonDown(UINT, CPoint) {
        if (nMode == 2) {
            delete this;
            // The counter is static, so reading it after delete touches no object memory; it is 0
            // by now.
            s_lastLive = s_live;
            return;  // nothing of the object may be touched now
        }
        // In modes 0 and 1 the window is destroyed, but the object must survive. s_lastLive must
        // be 1 and s_lastPost 0 at this point.
        if (nMode == 0)
            DestroyWindow();
        else
            SendMessage(WM_APP + 1);
        // Still inside our own message: the object must be alive.
        s_lastLive = s_live;
        s_lastPost = s_postNcDestroy;
        // Default runs with the window already destroyed, and it must not write to freed memory.
        Default();  // the window is gone: this must be harmless
    }
    afx_msg LRESULT OnDestroyNested(WPARAM, LPARAM) {
        DestroyWindow();
        // Still inside the outer WM_LBUTTONDOWN, so the object must be alive: 1.
        s_nestedLive = s_live;
        return 0;
    }
    static int s_lastLive, s_lastPost, s_nestedLive;
    DECLARE_MESSAGE_MAP()
};
int CSelfDeleting::s_live = 0;
int CSelfDeleting::s_postNcDestroy = 0;
// -1 means not yet written. The loop resets all three before each case.
int CSelfDeleting::s_lastLive = -1;
int CSelfDeleting::s_lastPost = -1;
int CSelfDeleting::s_nestedLive = -1;
BEGIN_MESSAGE_MAP(CSelfDeleting, CWnd)
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_APP + 1, OnDestroyNested)
END_MESSAGE_MAP()

TEST_F(HostFixture, SelfDeletingWindowWaitsForItsOutermostDispatch) {
    struct Case {
        const char* name;
        int mode;
        // Posted messages run through PumpUntil; sent ones go straight to the window procedure.
        bool posted;  // through the message loop rather than SendMessage
        int liveInHandler, postNcDestroys;
    } cases[] = {{"destroy in handler, sent", 0, false, 1, 1},
                 {"destroy in nested message, sent", 1, false, 1, 1},
                 {"destroy in handler, posted", 0, true, 1, 1},
                 {"destroy in nested message, posted", 1, true, 1, 1},
                 {"delete in handler, sent", 2, false, 0, 0},
                 {"delete in handler, posted", 2, true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSelfDeleting::s_live = 0;
        CSelfDeleting::s_postNcDestroy = 0;
        CSelfDeleting::s_lastLive = CSelfDeleting::s_lastPost = CSelfDeleting::s_nestedLive = -1;
        // Allocated with the class operator new, so the class delete poisons it when PostNcDestroy
        // or the handler frees it.
        CSelfDeleting* p = new CSelfDeleting;
        p->nMode = c.mode;
        ASSERT_TRUE(p->Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 50, 50), &host, 400));
        HWND hWnd = p->m_hWnd;
        EXPECT_EQ(1, CSelfDeleting::s_live);
        if (c.posted) {
            PostMessageA(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            // Pumps until the object is gone, for at most two seconds.
            PumpUntil(2000, [] { return CSelfDeleting::s_live == 0; });
        } else {
            SendMessageA(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        }
        // Modes 0 and 1 expect 1, because the object is alive in its handler. Mode 2 expects 0,
        // because the handler deleted it itself.
        EXPECT_EQ(c.liveInHandler, CSelfDeleting::s_lastLive);
        if (c.mode != 2) {
            EXPECT_EQ(0, CSelfDeleting::s_lastPost) << "deleted while its handler still ran";
        }
        if (c.mode == 1) {
            EXPECT_EQ(1, CSelfDeleting::s_nestedLive);
        }
        EXPECT_EQ(0, CSelfDeleting::s_live) << "deleted once the dispatch returned";
        // Mode 2 expects no PostNcDestroy, because deleting the object destroyed its window.
        EXPECT_EQ(c.postNcDestroys, CSelfDeleting::s_postNcDestroy);
        EXPECT_FALSE(IsWindow(hWnd));
        EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
        // Exactly one grave, so the object was freed once.
        ASSERT_EQ(1u, g_graveyard.graves.size());
        EXPECT_TRUE(g_graveyard.Untouched()) << "written to after it was deleted";
        // Frees the graves so each case starts with an empty graveyard.
        g_graveyard.Clear();
    }
}

TEST_F(HostFixture, SelfDeletingChildGoesWithItsParent) {
    CSelfDeleting::s_live = 0;
    CSelfDeleting::s_postNcDestroy = 0;
    CHostWnd parent;
    // A second host-class window made as a child, so destroying it takes its children with it.
    ASSERT_TRUE(parent.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 100, 100), &host, 402));
    CSelfDeleting* p = new CSelfDeleting;
    ASSERT_TRUE(p->Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 401));
    // Destroying the parent destroys the self-deleting child, whose PostNcDestroy deletes it.
    parent.DestroyWindow();
    EXPECT_EQ(0, CSelfDeleting::s_live);
    EXPECT_EQ(1, CSelfDeleting::s_postNcDestroy);
    EXPECT_TRUE(g_graveyard.Untouched());
    g_graveyard.Clear();
}

// --- Handle map, subclassing, window procedure ----------------------------------

TEST_F(HostFixture, FromHandleGivesTemporaryWrappersThatOwnNothing) {
    // Made by the raw API, so no library object is attached and the permanent map has no entry for
    // it.
    HWND hWnd = CreateWindowExA(0, "STATIC", "foreign", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                                host.m_hWnd, (HMENU)12, nullptr, nullptr);
    ASSERT_NE(nullptr, hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
    CWnd* t1 = CWnd::FromHandle(hWnd);
    // Within one temporary map, the same handle gives the same wrapper.
    CWnd* t2 = CWnd::FromHandle(hWnd);
    ASSERT_NE(nullptr, t1);
    EXPECT_EQ(t1, t2);
    EXPECT_EQ(hWnd, t1->m_hWnd);
    EXPECT_EQ(&host, t1->GetParent()) << "a permanent object wins over a temporary";
    EXPECT_EQ(12, t1->GetDlgCtrlID());
    // t1 and t2 point at freed wrappers after this call and are not used again.
    CWnd::DeleteTempMap();
    EXPECT_TRUE(IsWindow(hWnd)) << "freeing a temporary must not destroy its window";
    // A null handle gives a null object and no wrapper.
    EXPECT_EQ(nullptr, CWnd::FromHandle(nullptr));
    DestroyWindow(hWnd);
}

class CCountingWnd : public CWnd {
public:
    // nProc counts every message through WindowProc; nDef counts those that reach DefWindowProc.
    int nDef = 0, nProc = 0, nClicks = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        ++nProc;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        ++nDef;
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
    afx_msg void OnLButtonUp(UINT, CPoint pt) {
        ++nClicks;
        lastPt = pt;
    }
    CPoint lastPt;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCountingWnd, CWnd)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

TEST_F(HostFixture, SubclassAndUnsubclassAForeignWindow) {
    HWND hWnd = CreateWindowExA(0, "BUTTON", "b", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, host.m_hWnd,
                                (HMENU)13, nullptr, nullptr);
    ASSERT_NE(nullptr, hWnd);
    // Saved so the test can check that UnsubclassWindow puts it back.
    WNDPROC original = (WNDPROC)GetWindowLongPtrA(hWnd, GWLP_WNDPROC);
    CCountingWnd w;
    // Finds child id 13 under the host and routes its messages through w.
    ASSERT_TRUE(w.SubclassDlgItem(13, &host));
    // The handle is already mapped to w, so a second object is refused.
    EXPECT_FALSE(CCountingWnd().SubclassWindow(hWnd)) << "one object per window";
    EXPECT_EQ(&w, CWnd::FromHandle(hWnd));
    // MAKELPARAM(-3, 7) stores 0xFFFD in the low word. The handler must decode it as signed to get
    // -3.
    SendMessageA(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(-3, 7));
    EXPECT_EQ(1, w.nClicks);
    EXPECT_EQ(-3, w.lastPt.x) << "signed coordinates";
    EXPECT_EQ(7, w.lastPt.y);
    int nDefBefore = w.nDef;
    CString text;
    w.GetWindowText(text);  // WM_GETTEXT: no map entry, goes to DefWindowProc
    EXPECT_STREQ("b", (LPCSTR)text);
    EXPECT_GT(w.nDef, nDefBefore);
    // Returns the handle and restores the saved procedure.
    EXPECT_EQ(hWnd, w.UnsubclassWindow());
    EXPECT_EQ(original, (WNDPROC)GetWindowLongPtrA(hWnd, GWLP_WNDPROC));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
    int nProc = w.nProc;
    // After unsubclassing, messages no longer pass through w's WindowProc.
    SendMessageA(hWnd, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(nProc, w.nProc);
    DestroyWindow(hWnd);
}

TEST_F(HostFixture, AttachDetachMapsWithoutSubclassing) {
    HWND hWnd = CreateWindowExA(0, "STATIC", "s", WS_CHILD, 0, 0, 10, 10, host.m_hWnd, nullptr,
                                nullptr, nullptr);
    WNDPROC original = (WNDPROC)GetWindowLongPtrA(hWnd, GWLP_WNDPROC);
    {
        CWnd w;
        // Attach only maps the handle; the window procedure stays the original.
        ASSERT_TRUE(w.Attach(hWnd));
        EXPECT_EQ(&w, CWnd::FromHandlePermanent(hWnd));
        EXPECT_EQ(original, (WNDPROC)GetWindowLongPtrA(hWnd, GWLP_WNDPROC));
        // Detach returns the handle and drops the mapping, so w's destructor leaves the window
        // alone.
        EXPECT_EQ(hWnd, w.Detach());
        EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
    }
    EXPECT_TRUE(IsWindow(hWnd)) << "a detached object leaves the window alone";
    DestroyWindow(hWnd);
}

TEST_F(HostFixture, DestructorOfLiveWindowDestroysItWithoutCallingBack) {
    HWND hWnd;
    int nProcAtDestroy;
    {
        CCountingWnd w;
        // The window is destroyed when w's scope ends; afterwards the handle must be invalid and
        // gone from the map.
        ASSERT_TRUE(w.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &host, 14));
        hWnd = w.m_hWnd;
        nProcAtDestroy = w.nProc;
        EXPECT_GT(nProcAtDestroy, 0);
    }
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
}

// --- Timers, geometry, styles, text --------------------------------------------

class CTimerWnd : public CWnd {
public:
    std::vector<UINT_PTR> ids;
    afx_msg void OnTimer(UINT_PTR nIDEvent) {
        ids.push_back(nIDEvent);
        // Killed on the first tick, so only one id should ever arrive.
        KillTimer(nIDEvent);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTimerWnd, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(HostFixture, TimerReachesOnTimerWithItsId) {
    CTimerWnd w;
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &host, 15));
    // With a window, SetTimer returns the id passed in.
    EXPECT_EQ(0x467u, w.SetTimer(0x467, 10));
    // Waits up to three seconds for the first WM_TIMER.
    PumpUntil(3000, [&] { return !w.ids.empty(); });
    ASSERT_EQ(1u, w.ids.size());
    EXPECT_EQ(0x467u, w.ids[0]);
    // 60 ms covers several 10 ms periods, so a timer that was not killed would add more ids.
    Pump(60);
    EXPECT_EQ(1u, w.ids.size()) << "killed in the handler";
}

TEST_F(HostFixture, GeometryStylesAndText) {
    CWnd w;
    ASSERT_TRUE(w.Create(nullptr, "t", WS_VISIBLE | WS_BORDER, CRect(10, 20, 110, 70), &host, 16));
    CRect rc;
    w.GetClientRect(&rc);
    // The 100 x 50 window loses one border pixel on each side: 100 - 2 = 98 and 50 - 2 = 48.
    EXPECT_EQ(98, rc.Width());
    EXPECT_EQ(48, rc.Height());
    CRect wr;
    w.GetWindowRect(&wr);
    // Converted to host client coordinates, the window's corner is the (10, 20) passed to Create.
    host.ScreenToClient(&wr);
    EXPECT_EQ(10, wr.left);
    EXPECT_EQ(20, wr.top);
    w.MoveWindow(5, 6, 50, 40);
    w.GetWindowRect(&wr);
    host.ScreenToClient(&wr);
    EXPECT_EQ(5, wr.left);
    // MoveWindow(5, 6, 50, 40) puts the bottom at 6 + 40 = 46.
    EXPECT_EQ(46, wr.bottom);
    CPoint pt(0, 0);
    w.ClientToScreen(&pt);
    host.ScreenToClient(&pt);
    EXPECT_EQ(6, pt.x);  // 5 plus the border

    // Removes the border and adds the tab stop. SWP_FRAMECHANGED has the frame recalculated, and
    // TRUE reports a change.
    EXPECT_TRUE(w.ModifyStyle(WS_BORDER, WS_TABSTOP, SWP_FRAMECHANGED));
    EXPECT_FALSE(w.GetStyle() & WS_BORDER);
    EXPECT_TRUE(w.GetStyle() & WS_TABSTOP);
    EXPECT_FALSE(w.ModifyStyle(0, WS_TABSTOP)) << "no change reports FALSE";
    EXPECT_TRUE(w.ModifyStyleEx(0, WS_EX_TRANSPARENT));
    EXPECT_TRUE(w.GetExStyle() & WS_EX_TRANSPARENT);

    w.SetWindowText("한글 text");
    CString s;
    w.GetWindowText(s);
    EXPECT_STREQ("한글 text", (LPCSTR)s);
    // The length counts bytes of the narrow text, the same count strlen gives.
    EXPECT_EQ((int)strlen("한글 text"), w.GetWindowTextLength());

    w.EnableWindow(FALSE);
    EXPECT_FALSE(w.IsWindowEnabled());
    w.ShowWindow(SW_HIDE);
    EXPECT_FALSE(w.IsWindowVisible());
    // GetDlgItem returns the permanent object for id 16, not a wrapper.
    EXPECT_EQ(&w, host.GetDlgItem(16));
}

class CFocusSpy : public CWnd {
public:
    // Each entry pairs the event with the other window's object as the handler received it.
    std::vector<std::pair<std::string, CWnd*>> log;
    afx_msg void OnSetFocus(CWnd* pOld) { log.push_back({"set", pOld}); }
    afx_msg void OnKillFocus(CWnd* pNew) { log.push_back({"kill", pNew}); }
    afx_msg void OnCaptureChanged(CWnd* pWnd) { log.push_back({"capture", pWnd}); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFocusSpy, CWnd)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

TEST_F(HostFixture, FocusAndCaptureMoveBetweenObjects) {
    CFocusSpy a, b;
    ASSERT_TRUE(a.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 20, 20), &host, 18));
    ASSERT_TRUE(b.Create(nullptr, nullptr, WS_VISIBLE, CRect(30, 0, 50, 20), &host, 19));
    // The host is made foreground so SetFocus can move the focus within it.
    host.SetForegroundWindow();
    a.SetFocus();
    EXPECT_EQ(&a, CWnd::GetFocus());
    a.log.clear();
    b.SetFocus();
    EXPECT_EQ(&b, CWnd::GetFocus());
    ASSERT_EQ(1u, a.log.size());
    EXPECT_EQ("kill", a.log[0].first);
    EXPECT_EQ(&b, a.log[0].second);
    // b may log more than once, so only its last entry is checked.
    ASSERT_FALSE(b.log.empty());
    EXPECT_EQ("set", b.log.back().first);
    EXPECT_EQ(&a, b.log.back().second);

    a.log.clear();
    b.log.clear();
    a.SetCapture();
    EXPECT_EQ(&a, CWnd::GetCapture());
    // Taking capture from a sends a exactly one WM_CAPTURECHANGED, naming b.
    b.SetCapture();
    ASSERT_EQ(1u, a.log.size());
    EXPECT_EQ("capture", a.log[0].first);
    EXPECT_EQ(&b, a.log[0].second);
    ReleaseCapture();
    EXPECT_EQ(nullptr, CWnd::GetCapture());
    ASSERT_EQ(1u, b.log.size());
    // Releasing capture tells b with a null window.
    EXPECT_EQ(nullptr, b.log[0].second);
}

TEST_F(HostFixture, SetFontAndGetFontRoundTrip) {
    CFont font;
    // The size is in tenths of a point, so 90 means 9 point.
    ASSERT_TRUE(font.CreatePointFont(90, "Arial"));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 80, 20), &host, 17));
    edit.SetFont(&font);
    CFont* got = edit.GetFont();
    ASSERT_NE(nullptr, got);
    // Only the handle is compared, since GetFont may return a different object wrapping the same
    // font.
    EXPECT_EQ(font.m_hObject, got->m_hObject);
}

}  // namespace
