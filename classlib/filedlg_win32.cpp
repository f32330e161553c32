// The open-file dialog for one file.
#include "classlib/afxfiledlg.h"

BOOL AfxGetOpenFilePath(HWND hOwner, LPCTSTR lpszFilter, DWORD dwFlags, LPCTSTR lpszInitialDir,
                        DWORD dwStructSize, LPTSTR lpszPath) {
    // The dialog writes the chosen path into this zeroed buffer, which is MAX_PATH characters
    // long.
    char file[MAX_PATH] = {};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = dwStructSize;
    ofn.hwndOwner = hOwner;
    ofn.lpstrFilter = lpszFilter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = lpszInitialDir;
    ofn.Flags = dwFlags;
    const BOOL result = ::GetOpenFileNameA(&ofn);
    // The path is copied only on success; lpszPath must hold MAX_PATH characters, and lstrcpynA
    // truncates and terminates.
    if (result && lpszPath) ::lstrcpynA(lpszPath, file, MAX_PATH);
    return result;
}
