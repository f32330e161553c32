// A dialog with a few standard controls and a list view for the uidrive
// test: its controls answer what uidrive does to them in a label, so the
// test can read the effect back through uidrive.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>

#include "uidrive_target.h"

namespace {

// Solid brush of RGB(0, 128, 255), made in WinMain before the dialog exists and deleted only after
// the message loop ends, so it is valid for every WM_CTLCOLORDLG the dialog gets.
HBRUSH g_back = nullptr;
// Clicks of the Count button so far; it is raised before it is shown, so the first click shows 1.
int g_count = 0;

void Result(HWND dlg, const char* text) { SetDlgItemTextA(dlg, IDC_RESULT, text); }

// Two columns 100 pixels wide, then three rows; each row is inserted with its first cell before
// its second cell is set, because LVM_SETITEMTEXTA needs the row to exist.
void FillList(HWND list) {
    const char* cols[] = {"Name", "Size"};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNA col = {};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.cx = 100;
        col.pszText = const_cast<char*>(cols[c]);
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c),
                     reinterpret_cast<LPARAM>(&col));
    }
    const char* rows[][2] = {
        {"alpha.mp4", "1025"}, {"beta two.mp4", "2048"}, {"2012/01/01 - 05:30:00", "7"}};
    for (int r = 0; r < 3; ++r) {
        LVITEMA it = {};
        it.mask = LVIF_TEXT;
        it.iItem = r;
        it.pszText = const_cast<char*>(rows[r][0]);
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
        // The same item struct is reused: iSubItem 1 names the second column, and the row goes in
        // wParam.
        it.iSubItem = 1;
        it.pszText = const_cast<char*>(rows[r][1]);
        SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&it));
    }
}

// The track bar at 50 of 0..200; the drawn track window (a frame with a
// child window as its thumb, 20 pixels wide) at three quarters of its travel.
void PlaceTracks(HWND dlg) {
    HWND bar = GetDlgItem(dlg, IDC_TRACKBAR);
    SendMessageA(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 200));
    SendMessageA(bar, TBM_SETPOS, TRUE, 50);
    HWND track = GetDlgItem(dlg, IDC_TRACKWND);
    RECT r;
    GetClientRect(track, &r);
    const int thumb = 20;
    // The thumb's left edge is three quarters of the travel, truncated: with a client width of 220
    // it is (220 - 20) * 3 / 4 = 150, so 150 of 200 pixels.
    CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_BLACKRECT,
                    (r.right - thumb) * 3 / 4, 0, thumb, r.bottom, track,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TRACKTHUMB)),
                    GetModuleHandleA(nullptr), nullptr);
}

// A label whose text changes between a reader's two questions: it gives its
// length as it was (empty) and then its whole new text.
WNDPROC g_staticProc = nullptr;
LRESULT CALLBACK StaleLengthProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Every other message, WM_GETTEXT among them, goes to the label's own procedure, so only the
    // length is wrong.
    if (m == WM_GETTEXTLENGTH) return 0;
    return CallWindowProcA(g_staticProc, h, m, w, l);
}

// TRUE on WM_INITDIALOG lets the system set the panel's first focus; everything else is left to
// default dialog handling.
INT_PTR CALLBACK PanelProc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

INT_PTR CALLBACK DlgProc(HWND dlg, UINT m, WPARAM w, LPARAM l) {
    char buf[64];
    switch (m) {
        case WM_INITDIALOG:
            SetDlgItemTextA(dlg, IDC_EDIT, "hello");
            FillList(GetDlgItem(dlg, IDC_LIST));
            PlaceTracks(dlg);
            // The label's old procedure is kept so StaleLengthProc can pass messages on to it.
            g_staticProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(GetDlgItem(dlg, IDC_STALE_LENGTH), GWLP_WNDPROC,
                                  reinterpret_cast<LONG_PTR>(StaleLengthProc)));
            return TRUE;
        case WM_CTLCOLORDLG: return reinterpret_cast<INT_PTR>(g_back);
        case WM_COMMAND:
            switch (LOWORD(w)) {
                case IDC_COUNT:
                    // Only BN_CLICKED counts; other notifications from the button are swallowed.
                    if (HIWORD(w) == BN_CLICKED)
                        SetDlgItemInt(dlg, IDC_COUNTER, static_cast<UINT>(++g_count), FALSE);
                    return TRUE;
                case IDC_PANEL:
                    if (HIWORD(w) == BN_CLICKED) {
                        // A modeless panel owned by the dialog, moved to 600,400 at its own size;
                        // the result label says whether it was made.
                        HWND panel =
                            CreateDialogParamA(GetModuleHandleA(nullptr),
                                               MAKEINTRESOURCEA(IDD_PANEL), dlg, PanelProc, 0);
                        if (panel)
                            SetWindowPos(panel, nullptr, 600, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                        Result(dlg, panel ? "panel" : "no panel");
                    }
                    return TRUE;
                case IDC_ASK:
                    if (HIWORD(w) == BN_CLICKED) {
                        // Modal: this handler waits here until the box is answered, then names the
                        // button pressed, "other" for any but Yes and No.
                        int r = MessageBoxA(dlg, "Really delete?\nSecond line", "Question",
                                            MB_YESNO | MB_ICONQUESTION);
                        Result(dlg, r == IDYES ? "yes" : r == IDNO ? "no" : "other");
                    }
                    return TRUE;
                case IDC_CUSTOM:
                    // Reports whatever arrived, e.g. a posted command of IDC_CUSTOM with code 5
                    // reads "cmd=1008 code=5".
                    std::snprintf(buf, sizeof buf, "cmd=%d code=%d", LOWORD(w), HIWORD(w));
                    Result(dlg, buf);
                    return TRUE;
                default: break;
            }
            break;
        case WM_NOTIFY: {
            const NMHDR* nm = reinterpret_cast<const NMHDR*>(l);
            // Only double clicks on the list answer, with the row index, e.g. "dbl=2" for the
            // third row.
            if (nm->idFrom == IDC_LIST && nm->code == NM_DBLCLK) {
                std::snprintf(buf, sizeof buf, "dbl=%d",
                              reinterpret_cast<const NMITEMACTIVATE*>(l)->iItem);
                Result(dlg, buf);
            }
            break;
        }
        // WM_CLOSE destroys the modeless dialog, and its WM_DESTROY ends the message loop, so
        // WinMain returns 0.
        case WM_CLOSE: DestroyWindow(dlg); return TRUE;
        case WM_DESTROY: PostQuitMessage(0); return TRUE;
        default: break;
    }
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
    // List view, standard and bar classes are registered before the dialog's controls are created.
    INITCOMMONCONTROLSEX icc = {sizeof icc,
                                ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    g_back = CreateSolidBrush(RGB(0, 128, 255));
    HWND dlg = CreateDialogParamA(inst, MAKEINTRESOURCEA(IDD_TARGET), nullptr, DlgProc, 0);
    if (!dlg) return 1;
    // Topmost and in the foreground, so real mouse and key input reaches it.
    SetWindowPos(dlg, HWND_TOPMOST, 120, 100, 0, 0, SWP_NOSIZE);
    SetForegroundWindow(dlg);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // IsDialogMessageA gives the dialog its keyboard navigation; messages it does not take are
        // dispatched as usual.
        if (!IsDialogMessageA(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    DeleteObject(g_back);
    return 0;
}
