// CWnd: the handle map, creation hook, window procedure, message dispatch
// and reflection, subclassing and the end of a window's life.
#include "afximpl.h"

#include <atomic>

// Each temporary map is built with a pointer to the member through which its wrapper type holds
// its handle.
AFX_THREAD_STATE::AFX_THREAD_STATE()
    : tempWnds(&CWnd::m_hWnd),
      tempDCs(&CDC::m_hDC),
      tempGdi(&CGdiObject::m_hObject),
      tempPens(&CPen::m_hObject),
      tempBrushes(&CBrush::m_hObject),
      tempFonts(&CFont::m_hObject),
      tempBitmaps(&CBitmap::m_hObject),
      tempRgns(&CRgn::m_hObject),
      tempMenus(&CMenu::m_hMenu) {}

// Each thread's state sits behind a slot of the operating system's thread
// storage, not in a C++ thread_local: this runtime (MinGW's emulated TLS)
// runs a thread_local's destructor on a thread that ends only after it has
// freed the object's storage, so a state torn down that way would write
// into freed heap. The state is freed by the library's thread end, or by
// the loader's thread-detach call below for any other thread.
namespace {

// TLS_OUT_OF_INDEXES means no slot has been made yet. The slot is created on first use and shared
// by every thread.
std::atomic<DWORD> g_stateSlot{TLS_OUT_OF_INDEXES};

// When two threads race here, compare_exchange_strong fails for the later one and loads the
// winner's slot into slot. The later thread then frees its own index and uses the winner's, so all
// threads agree on one slot.
DWORD StateSlot() {
    DWORD slot = g_stateSlot.load();
    if (slot != TLS_OUT_OF_INDEXES) return slot;
    const DWORD made = ::TlsAlloc();
    if (made == TLS_OUT_OF_INDEXES) return made;
    if (!g_stateSlot.compare_exchange_strong(slot, made)) {
        ::TlsFree(made);  // another thread was first
        return slot;
    }
    return made;
}

// Only thread ends are handled. Process attach and detach and thread attach do nothing here.
void NTAPI OnThreadDetach(PVOID, DWORD dwReason, PVOID) {
    if (dwReason == DLL_THREAD_DETACH) AfxTermThreadState();
}

}  // namespace

// Listed in the image's TLS directory (the sections between .CRT$XLA and
// .CRT$XLZ), so the loader calls it on every thread as the thread ends.
extern "C" {
// The earlier extern declaration gives the const pointer external linkage, which a namespace-scope
// const would otherwise lack. The used attribute keeps the entry from being dropped although
// nothing refers to it.
extern const PIMAGE_TLS_CALLBACK afx_tls_thread_detach;
__attribute__((section(".CRT$XLE"), used)) const PIMAGE_TLS_CALLBACK afx_tls_thread_detach =
    OnThreadDetach;
}

// Creates the calling thread's state on first use. In the fallback only a pointer is thread_local,
// so no thread_local destructor ever runs on the state.
AFX_THREAD_STATE* AfxGetThreadState() {
    const DWORD slot = StateSlot();
    if (slot == TLS_OUT_OF_INDEXES) {
        // No slot to be had: a state per thread that is never freed.
        static thread_local AFX_THREAD_STATE* t_pState = nullptr;
        if (!t_pState) t_pState = new AFX_THREAD_STATE;
        return t_pState;
    }
    // A null value means this thread has not made its state yet, or AfxTermThreadState already
    // freed it. In that case a fresh state is made.
    auto* st = static_cast<AFX_THREAD_STATE*>(::TlsGetValue(slot));
    if (!st) {
        st = new AFX_THREAD_STATE;
        ::TlsSetValue(slot, st);
    }
    return st;
}

// Uses load rather than StateSlot, so ending a thread never allocates a slot. It does nothing for
// a thread that never made a state.
void AfxTermThreadState() {
    const DWORD slot = g_stateSlot.load();
    if (slot == TLS_OUT_OF_INDEXES) return;
    auto* st = static_cast<AFX_THREAD_STATE*>(::TlsGetValue(slot));
    if (!st) return;
    // Cleared first: whatever the teardown calls finds no half-freed state.
    ::TlsSetValue(slot, nullptr);
    delete st;
}

// --- CCmdTarget ---------------------------------------------------------------

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// The root of every message-map chain. It holds only the terminating entry, whose null pfn ends
// the scan, and has no base map, which ends the walk.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

// Walks from the most derived map through each base map. An entry matches on message and code,
// with nID inside its inclusive range; for example an entry for 100 to 110 matches nID 105. A
// handler that returns FALSE lets the search continue, even into base maps. The first TRUE ends
// it.
BOOL CCmdTarget::DispatchMsg(UINT nMessage, UINT nCode, UINT nID, UINT nCallMsg, WPARAM wParam,
                             LPARAM lParam, LRESULT* pResult) {
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != nMessage || e->nCode != nCode) continue;
            if (nID < e->nID || nID > e->nLastID) continue;
            if (e->pfn(this, nCallMsg, wParam, lParam, pResult)) return TRUE;
        }
    }
    return FALSE;
}

// --- Handle map ---------------------------------------------------------------

CWnd::CWnd()
    : m_hWnd(nullptr), m_pfnSuper(nullptr), m_nDispatchDepth(0), m_bPostNcDestroyDue(FALSE) {}

// Acts only if this object is the one mapped to its handle. The map entry and m_hWnd are cleared
// before DestroyWindow, so any message the dying window still gets finds no object and goes to
// DefWindowProcA.
CWnd::~CWnd() {
    if (!m_hWnd) return;
    AFX_THREAD_STATE* st = AfxGetThreadState();
    auto it = st->permanentWnds.find(m_hWnd);
    if (it != st->permanentWnds.end() && it->second == this) {
        // The object goes first: give the window back its own procedure so
        // that its last messages do not reach a half-destroyed object.
        HWND hWnd = m_hWnd;
        if (m_pfnSuper && (WNDPROC)::GetWindowLongPtrA(hWnd, GWLP_WNDPROC) == (WNDPROC)AfxWndProc) {
            ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
        }
        st->permanentWnds.erase(it);
        m_hWnd = nullptr;
        ::DestroyWindow(hWnd);
    }
    // Every dispatch of this object still on the stack is marked dead, so AfxCallWndProc does not
    // touch the object after its WindowProc returns.
    for (AFX_THREAD_STATE::DispatchFrame* f = st->pFrames; f; f = f->pPrev)
        if (f->pWnd == this) f->bAlive = false;
}

// Finds only objects registered through Attach. Returns nullptr for unknown handles.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd) return nullptr;
    AFX_THREAD_STATE* st = AfxGetThreadState();
    auto it = st->permanentWnds.find(hWnd);
    return it == st->permanentWnds.end() ? nullptr : it->second;
}

// An unregistered handle gets a temporary wrapper, which is valid only until DeleteTempMap.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd)) return p;
    return AfxGetThreadState()->tempWnds.GetOrCreate(hWnd);
}

// Deletes every temporary wrapper of every kind on this thread. Any pointer earlier returned by a
// FromHandle for a temporary wrapper is invalid afterwards.
void CWnd::DeleteTempMap() {
    AFX_THREAD_STATE* st = AfxGetThreadState();
    st->tempWnds.DeleteAll();
    st->tempDCs.DeleteAll();
    st->tempGdi.DeleteAll();
    st->tempPens.DeleteAll();
    st->tempBrushes.DeleteAll();
    st->tempFonts.DeleteAll();
    st->tempBitmaps.DeleteAll();
    st->tempRgns.DeleteAll();
    st->tempMenus.DeleteAll();
}

// Fails on a null handle, on an object that already has a window, or on a handle another object
// owns. Dropping the temporary wrapper makes FromHandle return this object from now on.
BOOL CWnd::Attach(HWND hWndNew) {
    if (!hWndNew || m_hWnd) return FALSE;
    AFX_THREAD_STATE* st = AfxGetThreadState();
    if (st->permanentWnds.count(hWndNew)) return FALSE;  // already has an object
    st->tempWnds.Remove(hWndNew);
    st->permanentWnds[hWndNew] = this;
    m_hWnd = hWndNew;
    return TRUE;
}

// Removes the map entry only if this object owns it, but always clears m_hWnd.
HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    if (hWnd) {
        AFX_THREAD_STATE* st = AfxGetThreadState();
        auto it = st->permanentWnds.find(hWnd);
        if (it != st->permanentWnds.end() && it->second == this) st->permanentWnds.erase(it);
    }
    m_hWnd = nullptr;
    return hWnd;
}

// Used from the creation hook, where Attach's result is not checked. AfxWndProc is never stored as
// the super procedure, because DefWindowProc would then call back into itself.
void CWnd::AttachAndSubclass(HWND hWnd) {
    Attach(hWnd);
    PreSubclassWindow();
    WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
    if (old != AfxWndProc) m_pfnSuper = old;
}

// Fails for a dead handle or when Attach refuses, and in that case the window procedure is left
// untouched.
BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!::IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
    PreSubclassWindow();
    WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
    if (old != AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

// pParent must be non-null; its handle is read without a check.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    HWND hWndControl = ::GetDlgItem(pParent->m_hWnd, (int)nID);
    return hWndControl ? SubclassWindow(hWndControl) : FALSE;
}

// Puts back the saved procedure before detaching, so the window keeps working without the object.
HWND CWnd::UnsubclassWindow() {
    if (m_pfnSuper) {
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
        m_pfnSuper = nullptr;
    }
    return Detach();
}

// --- Creation -------------------------------------------------------------------

LPCTSTR AfxGetDefaultWndClass() {
    // Registers the class once per process, or reuses a class already registered under this name.
    // Its procedure is DefWindowProcA; windows made by CreateEx get AfxWndProc through the
    // creation hook.
    static const char kName[] = "ClassLibWnd";
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        HINSTANCE hInst = AfxGetInstanceHandle();
        if (!::GetClassInfoA(hInst, kName, &wc)) {
            wc = WNDCLASSA{};
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = ::DefWindowProcA;
            wc.hInstance = hInst;
            wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
            wc.lpszClassName = kName;
            ::RegisterClassA(&wc);
        }
        registered = true;
    }
    return kName;
}

// HCBT_CREATEWND arrives before the new window gets WM_NCCREATE, so the object is attached and
// subclassed in time to see its creation messages. wParam is the new window's handle.
LRESULT CALLBACK AfxCbtFilterHook(int nCode, WPARAM wParam, LPARAM lParam) {
    AFX_THREAD_STATE* st = AfxGetThreadState();
    if (nCode == HCBT_CREATEWND && st->pWndInit) {
        CWnd* pWnd = st->pWndInit;
        st->pWndInit = nullptr;  // only the window Create asked for
        pWnd->AttachAndSubclass((HWND)wParam);
    }
    return ::CallNextHookEx(st->hHookCbt, nCode, wParam, lParam);
}

namespace {
// Hooks window creation on this thread for the span of one Create call.
class CreationHook {
public:
    // The previous pWndInit and pWndCreating are saved so that a Create nested inside another
    // window's creation restores the outer values.
    explicit CreationHook(CWnd* pWnd) : m_st(AfxGetThreadState()) {
        m_pOldInit = m_st->pWndInit;
        m_pOldCreating = m_st->pWndCreating;
        m_st->pWndInit = pWnd;
        m_st->pWndCreating = pWnd;
        // The hook is installed only if none exists on this thread, so nested Create calls share
        // one hook.
        if (!m_st->hHookCbt) {
            m_st->hHookCbt =
                ::SetWindowsHookExA(WH_CBT, AfxCbtFilterHook, nullptr, ::GetCurrentThreadId());
            m_bOwnsHook = true;
        }
    }
    ~CreationHook() {
        m_st->pWndInit = m_pOldInit;
        m_st->pWndCreating = m_pOldCreating;
        if (m_bOwnsHook) {
            ::UnhookWindowsHookEx(m_st->hHookCbt);
            m_st->hHookCbt = nullptr;
        }
    }

private:
    AFX_THREAD_STATE* m_st;
    CWnd* m_pOldInit;
    CWnd* m_pOldCreating;
    // Only the instance that installed the hook removes it.
    bool m_bOwnsHook = false;
};
}  // namespace

// Supplies the default window class when the caller gave none.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) cs.lpszClass = AfxGetDefaultWndClass();
    return TRUE;
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam) {
    // An object already holding a window cannot create another.
    if (m_hWnd) return FALSE;  // one window per object
    AfxInitCommonControls();
    CREATESTRUCT cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = (LONG)dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    // A refusal is treated as the end of the window's life: PostNcDestroy runs and may delete this
    // object, so the method returns at once.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    HWND hWnd;
    {
        // The hook covers only the CreateWindowExA call, and its destructor restores the thread
        // state however creation ends.
        CreationHook hook(this);
        hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x,
                                 cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance,
                                 cs.lpCreateParams);
    }
    // A refused WM_CREATE destroys the window: WM_NCDESTROY has already
    // detached the object and run PostNcDestroy, which may have deleted it.
    if (!hWnd) return FALSE;
    // Also covers the case where the hook attached this object to a different window.
    if (m_hWnd != hWnd) {
        // The hook did not see it (a creation under another hook): take it now.
        if (m_hWnd) Detach();
        SubclassWindow(hWnd);
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // Converts the rectangle to position and size; for example {10, 20, 110, 70} gives a width of
    // 100 and a height of 50. For a child window the ID travels in the menu parameter.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr, (HMENU)(UINT_PTR)nID, lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    // Always creates a child window. pContext travels as the creation parameter.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID,
                    pContext);
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// --- Window procedure -------------------------------------------------------

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Windows whose object has been detached still reach this procedure and get default handling.
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd) return ::DefWindowProcA(hWnd, message, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, message, wParam, lParam);
}

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    AFX_THREAD_STATE* st = AfxGetThreadState();
    // lastMsg holds the message in dispatch for Default and ReflectLastMsg. The old value is
    // restored afterwards so that nested sends do not clobber the outer message.
    MSG oldMsg = st->lastMsg;
    st->lastMsg.hwnd = hWnd;
    st->lastMsg.message = message;
    st->lastMsg.wParam = wParam;
    st->lastMsg.lParam = lParam;
    // The frame is linked onto the thread's chain so that the destructor can flag it if a handler
    // deletes the object.
    AFX_THREAD_STATE::DispatchFrame frame = {pWnd, true, st->pFrames};
    st->pFrames = &frame;
    ++st->nWndProcDepth;
    ++pWnd->m_nDispatchDepth;

    LRESULT lResult = pWnd->WindowProc(message, wParam, lParam);
    // WM_NCDESTROY is the window's last message, so the object is detached from it once the
    // handlers have run.
    if (frame.bAlive && message == WM_NCDESTROY) pWnd->FinishNcDestroy();

    --st->nWndProcDepth;
    st->pFrames = frame.pPrev;
    st->lastMsg = oldMsg;
    if (!frame.bAlive) return lResult;  // deleted by a handler: hands off
    // PostNcDestroy waits for the outermost dispatch of this object. For example, if WM_NCDESTROY
    // arrives while the object is still handling WM_CLOSE, the depth goes from 2 to 1 there.
    // PostNcDestroy runs only when the WM_CLOSE dispatch brings it to 0.
    if (--pWnd->m_nDispatchDepth == 0 && pWnd->m_bPostNcDestroyDue) {
        // The outermost dispatch of the dead window has returned: the object
        // may go now. Nothing touches it afterwards.
        pWnd->m_bPostNcDestroyDue = FALSE;
        pWnd->PostNcDestroy();
    }
    return lResult;
}

// Does nothing once the object has no window.
void CWnd::FinishNcDestroy() {
    if (!m_hWnd) return;
    HWND hWnd = m_hWnd;
    // The saved procedure goes back only if AfxWndProc is still installed, so a later subclass
    // placed over it is left in place.
    if (m_pfnSuper && (WNDPROC)::GetWindowLongPtrA(hWnd, GWLP_WNDPROC) == (WNDPROC)AfxWndProc) {
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    }
    Detach();
    m_pfnSuper = nullptr;
    CWinThread* pThread = AfxGetThread();
    // Losing the thread's main window ends its message loop when the loop is running.
    if (pThread && pThread->m_pMainWnd == this) {
        pThread->m_pMainWnd = nullptr;
        if (pThread->m_bRunning) ::PostQuitMessage(0);
    }
    m_bPostNcDestroyDue = TRUE;  // run by AfxCallWndProc when the dispatch unwinds
}

void CWnd::PostNcDestroy() {}

// The message map comes first; anything it leaves goes to DefWindowProc.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

// Returns 0 with no window. A subclassed window goes to its saved procedure, and any other to the
// system default.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_hWnd) return 0;
    if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    // Replays the message currently in dispatch, so it belongs inside a handler.
    const MSG& m = AfxGetThreadState()->lastMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// pResult is written only when the message was handled.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT lResult = 0;
    BOOL bHandled = FALSE;
    if (message == WM_COMMAND) {
        bHandled = OnCommand(wParam, lParam);
        lResult = bHandled ? 1 : 0;
    } else if (message == WM_NOTIFY) {
        bHandled = OnNotify(wParam, lParam, &lResult);
    } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // All seven WM_CTLCOLOR messages share one map entry. nCallMsg carries the actual message
        // to the handler.
        bHandled = DispatchMsg(WM_CTLCOLOR, 0, 0, message, wParam, lParam, &lResult);
    } else {
        bHandled = DispatchMsg(message, 0, 0, message, wParam, lParam, &lResult);
        if (!bHandled && (message == WM_COMPAREITEM || message == WM_DELETEITEM)) {
            // Owner-drawn list and combo items: the control answers these.
            HWND hWndCtl = message == WM_COMPAREITEM ? ((COMPAREITEMSTRUCT*)lParam)->hwndItem
                                                     : ((DELETEITEMSTRUCT*)lParam)->hwndItem;
            bHandled = ReflectLastMsg(hWndCtl, &lResult);
        }
    }
    if (bHandled && pResult) *pResult = lResult;
    return bHandled;
}

// A handled WM_COMMAND returns 1 through OnWndMsg.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = (HWND)lParam;
    // An accelerator sends HIWORD 1 with a null lParam. Forcing the code to 0 makes it match the
    // same map entry as the menu command.
    UINT nCode = hWndCtrl ? HIWORD(wParam) : 0;  // menus and accelerators alike
    if (hWndCtrl && hWndCtrl != m_hWnd && ReflectLastMsg(hWndCtrl))
        return TRUE;  // the control took it
    if (DispatchMsg(WM_COMMAND, nCode, nID, WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
    // What the main window leaves goes to the application (ID_HELP).
    CWinApp* pApp = AfxGetApp();
    // Only the application's main window passes unhandled commands on to the application object.
    if (pApp && pApp->m_pMainWnd == this)
        return pApp->DispatchMsg(WM_COMMAND, nCode, nID, WM_COMMAND, wParam, lParam, nullptr);
    return FALSE;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    NMHDR* pNMHDR = (NMHDR*)lParam;
    if (!pNMHDR) return FALSE;
    // Handed back to the sender first; never to this window itself, whose
    // reflection entries are meant for its own parent's copy.
    if (pNMHDR->hwndFrom && pNMHDR->hwndFrom != m_hWnd && ReflectLastMsg(pNMHDR->hwndFrom, pResult))
        return TRUE;
    return DispatchMsg(WM_NOTIFY, pNMHDR->code, (UINT)pNMHDR->idFrom, WM_NOTIFY, wParam, lParam,
                       pResult);
}

// Reflects the message in dispatch, taken from lastMsg rather than from parameters, so it must be
// called while that message is being dispatched. Children without a registered object are skipped.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
    CWnd* pChild = FromHandlePermanent(hWndChild);
    if (!pChild) return FALSE;
    const MSG& m = AfxGetThreadState()->lastMsg;
    LRESULT lResult = 0;
    if (!pChild->OnChildNotify(m.message, m.wParam, m.lParam, &lResult)) return FALSE;
    if (pResult) *pResult = lResult;
    return TRUE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Reflected messages are dispatched as WM_REFLECT_BASE plus the original message, with an ID of 0,
// so they only match reflection entries.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
        case WM_COMMAND:
            return DispatchMsg(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0,
                               WM_REFLECT_BASE + WM_COMMAND, wParam, lParam, pResult);
        case WM_NOTIFY: {
            NMHDR* pNMHDR = (NMHDR*)lParam;
            return DispatchMsg(WM_REFLECT_BASE + WM_NOTIFY, pNMHDR->code, 0,
                               WM_REFLECT_BASE + WM_NOTIFY, wParam, lParam, pResult);
        }
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            // The last field is the offset from WM_CTLCOLORMSGBOX; WM_CTLCOLOREDIT, for example,
            // gives 1. The struct lives on the stack only for the duration of this dispatch.
            AFX_CTLCOLOR ctl = {m_hWnd, (HDC)wParam, message - WM_CTLCOLORMSGBOX};
            return DispatchMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, WM_REFLECT_BASE + WM_CTLCOLOR,
                               0, (LPARAM)&ctl, pResult);
        }
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_COMPAREITEM:
        case WM_DELETEITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_PARENTNOTIFY:
            return DispatchMsg(WM_REFLECT_BASE + message, 0, 0, WM_REFLECT_BASE + message, wParam,
                               lParam, pResult);
        default: return FALSE;
    }
}

// --- Default handlers ---------------------------------------------------------

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_CTLCOLOR()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
// These default handlers, and OnCreate above, each pass the message in dispatch on through
// Default. An override that calls the base version therefore behaves as if the message had not
// been handled.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
void CWnd::OnClose() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnCancelMode() { Default(); }

// The brush comes from the child's reflection handler when the child takes the message.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
    LRESULT lResult = 0;
    // WM_CTLCOLORDLG names the dialog itself: nothing to hand back.
    if (pWnd && pWnd->m_hWnd != m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &lResult))
        return (HBRUSH)lResult;
    return (HBRUSH)Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    // Menu items are never reflected, because hwndItem does not name a control for them.
    if (lpDrawItemStruct->CtlType != ODT_MENU && ReflectLastMsg(lpDrawItemStruct->hwndItem)) return;
    Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (lpMeasureItemStruct->CtlType != ODT_MENU) {
        HWND hWndChild = ::GetDlgItem(m_hWnd, (int)lpMeasureItemStruct->CtlID);
        if (!hWndChild) {
            // Owner-drawn lists ask while they are still being created.
            CWnd* pCreating = AfxGetThreadState()->pWndCreating;
            // The control being created is matched by parent and control ID. The hook has already
            // attached it, so its m_hWnd is set.
            if (pCreating && pCreating->m_hWnd && ::GetParent(pCreating->m_hWnd) == m_hWnd &&
                (UINT)::GetDlgCtrlID(pCreating->m_hWnd) == lpMeasureItemStruct->CtlID)
                hWndChild = pCreating->m_hWnd;
        }
        if (hWndChild && ReflectLastMsg(hWndChild)) return;
    }
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
    // pScrollBar is null for the window's own scroll bars, and those go straight to default
    // handling.
    if (pScrollBar && ReflectLastMsg(((CWnd*)pScrollBar)->m_hWnd)) return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
    if (pScrollBar && ReflectLastMsg(((CWnd*)pScrollBar)->m_hWnd)) return;
    Default();
}

// --- PreTranslateMessage ------------------------------------------------------

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers the message to the target window and then to each of its ancestors, stopping before
// hWndStop. Windows without a registered object are passed over. The first TRUE stops the walk.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    for (HWND hWnd = pMsg->hwnd; hWnd && hWnd != hWndStop;) {
        HWND hWndNext = ::GetParent(hWnd);  // read first: the call may destroy hWnd
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg)) return TRUE;
        hWnd = hWndNext;
    }
    return FALSE;
}

// --- Data exchange hooks (CDialog fills them in) -----------------------------------

void CWnd::DoDataExchange(CDataExchange*) {}

// --- Small helpers ----------------------------------------------------------

BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD dwStyle = (DWORD)::GetWindowLongPtrA(hWnd, GWL_STYLE);
    // For example, removing WS_BORDER and adding WS_CAPTION changes only those bits. When nothing
    // changes, the method returns FALSE without calling SetWindowPos.
    DWORD dwNew = (dwStyle & ~dwRemove) | dwAdd;
    if (dwStyle == dwNew) return FALSE;
    ::SetWindowLongPtrA(hWnd, GWL_STYLE, (LONG_PTR)dwNew);
    // Flags such as SWP_FRAMECHANGED make the new style take effect. The move, size, z-order and
    // activation flags are always added.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    // Works as ModifyStyle does, on the extended style.
    DWORD dwStyle = (DWORD)::GetWindowLongPtrA(hWnd, GWL_EXSTYLE);
    DWORD dwNew = (dwStyle & ~dwRemove) | dwAdd;
    if (dwStyle == dwNew) return FALSE;
    ::SetWindowLongPtrA(hWnd, GWL_EXSTYLE, (LONG_PTR)dwNew);
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

void CWnd::GetWindowText(CString& rString) const {
    // The buffer holds nLen characters; the extra one in the call is room for the terminator.
    int nLen = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, rString.GetBufferSetLength(nLen), nLen + 1);
    rString.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    rString.Empty();
    HWND hWnd = ::GetDlgItem(m_hWnd, nID);
    // FromHandle may create a temporary wrapper for the control.
    if (hWnd) FromHandle(hWnd)->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    ::SendMessageA(m_hWnd, WM_SETFONT, (WPARAM)(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const {
    return CFont::FromHandle((HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
}

// A RECT is laid out as two POINTs, so both corners are converted.
void CWnd::ScreenToClient(LPRECT lpRect) const {
    ::ScreenToClient(m_hWnd, (LPPOINT)lpRect);
    ::ScreenToClient(m_hWnd, ((LPPOINT)lpRect) + 1);
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
    ::ClientToScreen(m_hWnd, (LPPOINT)lpRect);
    ::ClientToScreen(m_hWnd, ((LPPOINT)lpRect) + 1);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    // The z-order constants (&wndTop, &wndTopMost...) are passed as handles.
    HWND hWndAfter = pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr;
    return ::SetWindowPos(m_hWnd, hWndAfter, x, y, cx, cy, nFlags);
}

// Returns a temporary wrapper. ReleaseDC removes it from the temporary map.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* pDC) {
    // A null pointer releases nothing and returns 0.
    if (!pDC) return 0;
    HDC hDC = pDC->m_hDC;
    AfxGetThreadState()->tempDCs.Remove(hDC);
    return ::ReleaseDC(m_hWnd, hDC);
}

CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint) {
    return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint));
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    // Visits children in z-order. With bDeep set, the walk goes down into every child that has
    // children of its own.
    for (HWND hChild = ::GetTopWindow(m_hWnd); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        ::SendMessageA(hChild, message, wParam, lParam);
        if (bDeep && ::GetTopWindow(hChild)) {
            // A stack object takes the handle directly, without the handle map. Clearing m_hWnd
            // before it goes out of scope makes its destructor return without touching the map or
            // the window.
            CWnd child;
            child.m_hWnd = hChild;
            child.SendMessageToDescendants(message, wParam, lParam, bDeep);
            child.m_hWnd = nullptr;
        }
    }
}

// Returns a temporary wrapper from the menu map.
CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}
