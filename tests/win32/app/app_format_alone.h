// The card format dialog opened on its own, for looking at it: with no
// configuration dialog it names no drive and posts its failure at once;
// that message is taken away, so the dialog stays as it opened.
#pragma once

#include <windows.h>

#include "app/DlgFormat.h"
#include "tests/harness/harness.h"

namespace apptest {

inline void DropFormatFailure(HWND dlg) {
    MSG m;
    while (PeekMessageA(&m, dlg, WM_FORMAT_FAILED, WM_FORMAT_FAILED, PM_REMOVE)) {}
}

inline bool ShowFormatAlone(CDlgFormat* format) {
    if (!format->Create(IDD_FORMAT, nullptr)) return false;
    DropFormatFailure(format->m_hWnd);
    format->ShowWindow(SW_SHOW);
    uitest::BringToFront(format->m_hWnd);
    UpdateWindow(format->m_hWnd);
    return true;
}

}  // namespace apptest
