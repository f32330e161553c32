// The application and thread objects, message loops, start-up, worker
// threads and message boxes.
#include "afximpl.h"

#include <process.h>

namespace {
// The application object, registered by the CWinApp constructor; AfxWinMain, AfxGetMainWnd and the
// message-box caption all read it.
CWinApp* g_pApp = nullptr;
// Null until AfxSetResourceHandle is called; while null, resources come from the instance handle.
HINSTANCE g_hResource = nullptr;
// When set, ShowMessageBox calls it in place of MessageBoxA.
AFX_MSGBOX_HOOK g_pfnMsgBoxHook = nullptr;
}  // namespace

void AfxInitCommonControls() {
    // Only the first call registers the common control classes; later calls return at once.
    static bool done = false;
    if (done) return;
    done = true;
    INITCOMMONCONTROLSEX icc = {};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&icc);
}

CWinApp* AfxGetApp() { return g_pApp; }

CWinThread* AfxGetThread() {
    // Stored in the thread state by ThreadEntry or by the CWinApp constructor; it is null on
    // threads started any other way.
    CWinThread* p = AfxGetThreadState()->pThread;
    return p;
}

CWnd* AfxGetMainWnd() {
    CWinThread* p = AfxGetThread();
    // A thread's own main window wins; a worker without one gets the application's main window.
    if (p && p->m_pMainWnd) return p->m_pMainWnd;
    return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    // Before AfxWinMain stores m_hInstance, or with no application at all, the executable's module
    // handle is used.
    if (g_pApp && g_pApp->m_hInstance) return g_pApp->m_hInstance;
    return ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return g_hResource ? g_hResource : AfxGetInstanceHandle(); }
void AfxSetResourceHandle(HINSTANCE hInstResource) { g_hResource = hInstResource; }

BOOL AfxPreTranslateMessage(MSG* pMsg) {
    if (CWinThread* p = AfxGetThread()) return p->PreTranslateMessage(pMsg);
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

BOOL AfxPumpMessage() {
    MSG msg;
    BOOL r = ::GetMessageA(&msg, nullptr, 0, 0);
    // GetMessageA returned 0, so this is WM_QUIT; it is posted again so that an enclosing loop
    // also ends, and Run then takes the repost off the queue.
    if (r == 0) {
        ::PostQuitMessage((int)msg.wParam);  // the outer loop ends too
        return FALSE;
    }
    // A GetMessageA error (-1) counts as a handled message, so the loop keeps running.
    if (r == -1) return TRUE;
    // ExitInstance later reads the wParam of m_msgCur as the exit code.
    if (CWinThread* p = AfxGetThread()) p->m_msgCur = msg;
    if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

// --- CWinThread -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread()
    : m_pMainWnd(nullptr),
      m_bAutoDelete(TRUE),
      m_bRunning(FALSE),
      m_hThread(nullptr),
      m_nThreadID(0),
      m_pfnThreadProc(nullptr),
      m_pThreadParams(nullptr),
      m_msgCur() {}

// Delegating to the default constructor makes the object auto-delete; a non-null thread proc makes
// ThreadEntry call it instead of InitInstance and Run.
CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam) : CWinThread() {
    m_pfnThreadProc = pfnThreadProc;
    m_pThreadParams = pParam;
}

CWinThread::~CWinThread() {
    if (m_hThread) ::CloseHandle(m_hThread);
    AFX_THREAD_STATE* st = AfxGetThreadState();
    // Only the calling thread's state is touched, and only when it still points at this object.
    if (st->pThread == this) st->pThread = nullptr;
}

// Runs on the new thread. It registers the object in this thread's state, then runs the thread
// proc, or else InitInstance followed by Run, or ExitInstance when InitInstance fails.
unsigned __stdcall CWinThread::ThreadEntry(void* pParam) {
    CWinThread* pThread = (CWinThread*)pParam;
    AfxGetThreadState()->pThread = pThread;
    UINT nResult;
    if (pThread->m_pfnThreadProc) {
        nResult = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
    } else if (pThread->InitInstance()) {
        nResult = (UINT)pThread->Run();
    } else {
        nResult = (UINT)pThread->ExitInstance();
    }
    CWnd::DeleteTempMap();
    // Cleared before the delete, so the destructor finds no match and leaves the state alone.
    AfxGetThreadState()->pThread = nullptr;
    if (pThread->m_bAutoDelete) delete pThread;
    // Last: the thread object's destructor still looks at the state.
    AfxTermThreadState();
    return nResult;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize,
                              LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    unsigned id = 0;
    // Started suspended so that the handle and id are in place before the
    // thread can run (and, with auto-delete, end and free the object).
    uintptr_t h =
        _beginthreadex(lpSecurityAttrs, nStackSize, ThreadEntry, this,
                       CREATE_SUSPENDED | (dwCreateFlags & STACK_SIZE_PARAM_IS_A_RESERVATION), &id);
    if (!h) return FALSE;
    m_hThread = (HANDLE)h;
    m_nThreadID = id;
    // From here on the thread may run to its end and, with auto-delete, free this object.
    if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(m_hThread);
    return TRUE;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority,
                           UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    CWinThread* pThread = new CWinThread(pfnThreadProc, pParam);
    // Forcing CREATE_SUSPENDED lets the priority be set before the thread runs at all; the
    // caller's own suspend flag is honoured afterwards.
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        // No thread exists after a failed CreateThread, so nothing else will free the object.
        delete pThread;
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED)) pThread->ResumeThread();
    return pThread;
}

// The base thread has no work of its own, so ThreadEntry goes straight to ExitInstance.
BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return (int)m_msgCur.wParam; }

BOOL CWinThread::OnIdle(LONG) {
    // Temporary window objects are dropped only when no window procedure is running on this
    // thread, because code inside one may still hold them.
    if (AfxGetThreadState()->nWndProcDepth == 0) CWnd::DeleteTempMap();
    // Returning FALSE ends idle processing, so Run stops calling OnIdle and blocks in GetMessageA.
    return FALSE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

int CWinThread::Run() {
    m_bRunning = TRUE;
    for (;;) {
        MSG msg;
        LONG lIdle = 0;
        // OnIdle runs only while the queue is empty, with a count that restarts at 0 after every
        // message; the base OnIdle stops at the first call.
        while (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdle++)) break;
        }
        if (!AfxPumpMessage()) {
            // The quit message was reposted for outer loops; take it off.
            ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
            // msg is now the WM_QUIT that was removed, so ExitInstance returns the code that was
            // passed to PostQuitMessage.
            m_msgCur = msg;
            m_bRunning = FALSE;
            return ExitInstance();
        }
    }
}

// --- CWinApp ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_hInstance(nullptr),
      m_lpCmdLine(nullptr),
      m_nCmdShow(SW_SHOWNORMAL),
      m_pszAppName(lpszAppName),
      m_pszExeName(nullptr),
      m_pszHelpFilePath(nullptr) {
    // The application object is never deleted by ThreadEntry.
    m_bAutoDelete = FALSE;
    // Constructing a CWinApp makes it both the application and the constructing thread's object; a
    // later CWinApp replaces an earlier one.
    g_pApp = this;
    AfxGetThreadState()->pThread = this;
    m_nThreadID = ::GetCurrentThreadId();
}

CWinApp::~CWinApp() {
    if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    AfxParseCommandLine(rCmdInfo, AfxSplitCommandLine(::GetCommandLineA(), TRUE));
}

void CWinApp::OnHelp() {
    // Without a help path, or when no file exists there, nothing is shown.
    if (!m_pszHelpFilePath || ::GetFileAttributesA(m_pszHelpFilePath) == INVALID_FILE_ATTRIBUTES)
        return;
    CWnd* pMain = AfxGetMainWnd();
    ::WinHelpA(pMain ? pMain->m_hWnd : nullptr, m_pszHelpFilePath, HELP_FINDER, 0);
}

int CWinApp::ExitInstance() { return (int)m_msgCur.wParam; }

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
    CWinApp* pApp = AfxGetApp();
    // Without a constructed CWinApp there is nothing to run.
    if (!pApp) return -1;
    AfxInitCommonControls();
    pApp->m_hInstance = hInstance ? hInstance : ::GetModuleHandleA(nullptr);
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    {
        // Static, so that the pointers stored in m_pszExeName and m_pszHelpFilePath stay valid
        // after this block ends.
        static char path[MAX_PATH];
        static CString exeName, helpPath;
        const DWORD n = ::GetModuleFileNameA(pApp->m_hInstance, path, MAX_PATH);
        // A truncated name returns n == MAX_PATH, which may come without a terminator, so the
        // index is clamped: for n = 260, path[259] becomes '\0'.
        path[n < MAX_PATH ? n : MAX_PATH - 1] = '\0';
        exeName = AfxModuleBaseName(path);
        // The help file is the executable's path with a .HLP extension; OnHelp checks that it
        // exists.
        helpPath = AfxPathWithExtension(path, ".HLP");
        pApp->m_pszExeName = exeName;
        pApp->m_pszHelpFilePath = helpPath;
        if (!pApp->m_pszAppName) pApp->m_pszAppName = pApp->m_pszExeName;
    }
    int nReturn;
    if (pApp->InitInstance()) {
        nReturn = pApp->Run();
    } else {
        // A failed start-up destroys any main window that InitInstance already created.
        if (pApp->m_pMainWnd && pApp->m_pMainWnd->m_hWnd) pApp->m_pMainWnd->DestroyWindow();
        // No message loop ended: the last message a modal dialog handled
        // during InitInstance is no exit code.
        pApp->m_msgCur = MSG();
        nReturn = pApp->ExitInstance();
    }
    CWnd::DeleteTempMap();
    return nReturn;
}

// --- Message boxes --------------------------------------------------------------

AFX_MSGBOX_HOOK AfxSetMessageBoxHook(AFX_MSGBOX_HOOK pfnHook) {
    // The previous hook is returned so that the caller can restore it; null removes the hook.
    AFX_MSGBOX_HOOK old = g_pfnMsgBoxHook;
    g_pfnMsgBoxHook = pfnHook;
    return old;
}

namespace {
int ShowMessageBox(HWND hWndOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    // A null caption becomes the application's name, or an empty string when there is no
    // application or name.
    if (!lpszCaption) lpszCaption = g_pApp && g_pApp->m_pszAppName ? g_pApp->m_pszAppName : "";
    if (g_pfnMsgBoxHook) return g_pfnMsgBoxHook(hWndOwner, lpszText, lpszCaption, nType);
    return ::MessageBoxA(hWndOwner, lpszText, lpszCaption, nType);
}
}  // namespace

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    return ShowMessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
    HWND hWndOwner = ::GetActiveWindow();
    if (!hWndOwner) {
        CWnd* pMain = AfxGetMainWnd();
        if (pMain) hWndOwner = pMain->m_hWnd;
    }
    // The box is owned by the top-level window of the active or main window, never by a child
    // control.
    if (hWndOwner) hWndOwner = ::GetAncestor(hWndOwner, GA_ROOT);
    return ShowMessageBox(hWndOwner, lpszText, nullptr, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString s;
    s.LoadString(nIDPrompt);
    // A help ID of -1 is replaced by the prompt ID.
    return AfxMessageBox(s, nType, nIDHelp == (UINT)-1 ? nIDPrompt : nIDHelp);
}
