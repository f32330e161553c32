/*
 * Runs the common print dialog through a replaceable function pointer, and provides two page sinks
 * that share the StartDoc, StartPage, EndPage, EndDoc and AbortDoc sequence. One sink draws on a
 * printer DC it owns. The other records each page as an enhanced metafile in memory. CPrintDialog
 * fills a PRINTDLGA, calls whatever function AfxSetPrintDlgFunction installed, and frees the
 * returned DEVMODE and DEVNAMES blocks when it is destroyed. The metafile sink moves through idle,
 * started, ended and aborted states and keeps at most one page open at a time. Afterwards a caller
 * can read each stored page's frame and the strings its text records drew.
 */
#include "classlib/afxprint.h"

#include <cstring>
#include <string>

// --- The print dialog -------------------------------------------------------------

namespace {

// The default dialog function, which AfxSetPrintDlgFunction falls back to.
BOOL SystemPrintDlg(PRINTDLGA* ppd) { return ::PrintDlgA(ppd); }

// Shared by the whole process: every CPrintDialog::DoModal calls through this pointer.
AFX_PRINTDLG_FN g_pfnPrintDlg = SystemPrintDlg;

}  // namespace

// Passing nullptr restores the system dialog. The return value is the previous replacement, or
// nullptr when the system dialog was installed, so a caller can pass the result back in to undo
// its change.
AFX_PRINTDLG_FN AfxSetPrintDlgFunction(AFX_PRINTDLG_FN pfn) {
    AFX_PRINTDLG_FN old = g_pfnPrintDlg;
    g_pfnPrintDlg = pfn ? pfn : SystemPrintDlg;
    return old == SystemPrintDlg ? nullptr : old;
}

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : m_pd(), m_dwError(0) {
    m_pd.lStructSize = sizeof(m_pd);
    // PD_RETURNDC is always added, so a successful dialog also hands back a printer DC in
    // m_pd.hDC.
    m_pd.Flags = dwFlags | PD_RETURNDC;
    if (bPrintSetupOnly) m_pd.Flags |= PD_PRINTSETUP;
    m_pd.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    // The starting state is one copy and a page range of 1 to 1.
    m_pd.nCopies = 1;
    m_pd.nFromPage = m_pd.nToPage = 1;
    m_pd.nMinPage = m_pd.nMaxPage = 1;
}

CPrintDialog::~CPrintDialog() {
    // The dialog allocates these global blocks, and this object frees them.
    if (m_pd.hDevMode) ::GlobalFree(m_pd.hDevMode);
    if (m_pd.hDevNames) ::GlobalFree(m_pd.hDevNames);
}

INT_PTR CPrintDialog::DoModal() {
    // With no owner given, the application's main window becomes the owner if there is one.
    if (!m_pd.hwndOwner) {
        CWnd* pMain = AfxGetMainWnd();
        if (pMain) m_pd.hwndOwner = pMain->m_hWnd;
    }
    m_dwError = 0;
    if (g_pfnPrintDlg(&m_pd)) return IDOK;
    // CommDlgExtendedError gives 0 when the user simply cancels. Both cancel and failure return
    // IDCANCEL, so m_dwError is what tells them apart.
    m_dwError = ::CommDlgExtendedError();
    return IDCANCEL;
}

int CPrintDialog::GetCopies() const {
    // The DEVMODE copy count is preferred. m_pd.nCopies is used when there is no DEVMODE or it
    // cannot be locked.
    if (m_pd.hDevMode) {
        const DEVMODEA* dm = (const DEVMODEA*)::GlobalLock(m_pd.hDevMode);
        if (dm) {
            const int n = dm->dmCopies;
            ::GlobalUnlock(m_pd.hDevMode);
            return n;
        }
    }
    return m_pd.nCopies;
}

// --- The job's record ------------------------------------------------------------------

CPrintInfo::CPrintInfo()
    : m_pPD(nullptr),
      m_bContinuePrinting(TRUE),
      m_nCurPage(1),
      m_rectDraw(0, 0, 0, 0),
      m_nMinPage(1),
      m_nMaxPage(0xFFFF) {}

CPrintInfo::~CPrintInfo() = default;

// --- A printer's context -----------------------------------------------------------

CPrinterPageSink::CPrinterPageSink(HDC hPrinterDC) { m_dc.Attach(hPrinterDC); }

// The sink owns the attached printer DC and deletes it.
CPrinterPageSink::~CPrinterPageSink() {
    if (m_dc.m_hDC) ::DeleteDC(m_dc.Detach());
}

CSize CPrinterPageSink::GetPaperSize() {
    // HORZRES and VERTRES give the printable area in device pixels.
    return CSize(::GetDeviceCaps(m_dc.m_hDC, HORZRES), ::GetDeviceCaps(m_dc.m_hDC, VERTRES));
}

int CPrinterPageSink::StartDoc(LPCTSTR lpszDocName) {
    DOCINFOA di = {};
    di.cbSize = sizeof(di);
    di.lpszDocName = lpszDocName;
    return ::StartDocA(m_dc.m_hDC, &di);
}

// Returns nullptr when the spooler refuses the page. The DC returned otherwise stays owned by the
// sink.
CDC* CPrinterPageSink::StartPage() { return ::StartPage(m_dc.m_hDC) > 0 ? &m_dc : nullptr; }
int CPrinterPageSink::EndPage() { return ::EndPage(m_dc.m_hDC); }
int CPrinterPageSink::EndDoc() { return ::EndDoc(m_dc.m_hDC); }
int CPrinterPageSink::AbortDoc() { return ::AbortDoc(m_dc.m_hDC); }

// --- Pages kept as metafiles ---------------------------------------------------------

CMetafilePageSink::CMetafilePageSink(CSize paper, int dpi)
    : m_paper(paper), m_dpi(dpi > 0 ? dpi : 300), m_state(idle), m_nFailPage(0), m_nFailResult(1) {
    // A memory DC compatible with the screen serves as the reference device for every page's
    // metafile.
    m_attrib.Attach(::CreateCompatibleDC(nullptr));
}

CMetafilePageSink::~CMetafilePageSink() {
    // A page still open is closed and discarded, never stored.
    if (m_page.m_hDC) ::DeleteEnhMetaFile(::CloseEnhMetaFile(m_page.Detach()));
    for (HENHMETAFILE h : m_pages) ::DeleteEnhMetaFile(h);
    if (m_attrib.m_hDC) ::DeleteDC(m_attrib.Detach());
}

int CMetafilePageSink::StartDoc(LPCTSTR lpszDocName) {
    // Only a StartDoc while already started is refused. A null name is stored as an empty string.
    if (m_state == started) return -1;
    m_state = started;
    m_strDocName = lpszDocName ? lpszDocName : "";
    return 1;
}

CDC* CMetafilePageSink::StartPage() {
    // Returns nullptr with no document started or with a page already open, so pages never
    // overlap.
    if (m_state != started || m_page.m_hDC) return nullptr;
    // The frame in hundredths of millimetres: pixels / dpi inches.
    RECT frame = {0, 0, ::MulDiv(m_paper.cx, 2540, m_dpi), ::MulDiv(m_paper.cy, 2540, m_dpi)};
    // For example, paper of 2480 x 3508 pixels at 300 dpi gives a frame of 20997 x 29701. A null
    // file name keeps the metafile in memory.
    HDC hdc = ::CreateEnhMetaFileA(m_attrib.m_hDC, nullptr, &frame, nullptr);
    if (!hdc) return nullptr;
    m_page.Attach(hdc);
    return &m_page;
}

int CMetafilePageSink::EndPage() {
    if (!m_page.m_hDC) return -1;
    // Detaching frees m_page for the next StartPage. A page whose close fails is dropped rather
    // than stored.
    HENHMETAFILE h = ::CloseEnhMetaFile(m_page.Detach());
    if (h) m_pages.push_back(h);
    // When the number of stored pages equals m_nFailPage, m_nFailResult is returned in place of
    // the usual result.
    if (static_cast<int>(m_pages.size()) == m_nFailPage) return m_nFailResult;
    return h ? 1 : -1;
}

int CMetafilePageSink::EndDoc() {
    if (m_state != started) return -1;
    m_state = ended;
    return 1;
}

int CMetafilePageSink::AbortDoc() {
    // Discards only the open page. Pages already stored are kept until destruction.
    if (m_page.m_hDC) ::DeleteEnhMetaFile(::CloseEnhMetaFile(m_page.Detach()));
    m_state = aborted;
    return 1;
}

namespace {

// Appends each text record's string in record order. Returning 1 keeps the enumeration going over
// every record.
int CALLBACK CollectTexts(HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM lParam) {
    auto* out = reinterpret_cast<std::vector<CString>*>(lParam);
    if (rec->iType == EMR_EXTTEXTOUTW) {
        const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(rec);
        // offString is counted in bytes from the start of the record, not from the emrtext part.
        const auto* w = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(rec) +
                                                       t->emrtext.offString);
        const int n = static_cast<int>(t->emrtext.nChars);
        // The first call measures the ANSI length and the second fills the string. A string that
        // cannot be converted yields an empty entry, which keeps one entry per record.
        const int bytes = ::WideCharToMultiByte(CP_ACP, 0, w, n, nullptr, 0, nullptr, nullptr);
        std::string s(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
        if (bytes > 0) ::WideCharToMultiByte(CP_ACP, 0, w, n, &s[0], bytes, nullptr, nullptr);
        out->push_back(CString(s.c_str(), static_cast<int>(s.size())));
    } else if (rec->iType == EMR_EXTTEXTOUTA) {
        const auto* t = reinterpret_cast<const EMREXTTEXTOUTA*>(rec);
        const char* a = reinterpret_cast<const char*>(rec) + t->emrtext.offString;
        out->push_back(CString(a, static_cast<int>(t->emrtext.nChars)));
    }
    return 1;
}

}  // namespace

std::vector<CString> CMetafilePageSink::GetPageTexts(int nIndex) const {
    std::vector<CString> texts;
    // An out-of-range index gives an empty list.
    if (nIndex < 0 || nIndex >= GetPageCount()) return texts;
    ::EnumEnhMetaFile(nullptr, GetPage(nIndex), CollectTexts, &texts, nullptr);
    return texts;
}

CRect CMetafilePageSink::GetPageFrame(int nIndex) const {
    ENHMETAHEADER h = {};
    // The frame is in hundredths of a millimetre, as set in StartPage. A bad index or an
    // unreadable header gives an empty rectangle.
    if (nIndex < 0 || nIndex >= GetPageCount() ||
        !::GetEnhMetaFileHeader(GetPage(nIndex), sizeof(h), &h))
        return CRect(0, 0, 0, 0);
    return CRect(h.rclFrame.left, h.rclFrame.top, h.rclFrame.right, h.rclFrame.bottom);
}
