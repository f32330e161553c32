// The system's open-file dialog for one file, as the program's dialogs ask
// for it.
#pragma once

#include "classlib/afxwin.h"

#include <commdlg.h>

// Shows the open-file dialog with a MAX_PATH file buffer that starts empty,
// the given filter, flags and initial folder (null: the system's choice),
// and announces the record as dwStructSize bytes (OPENFILENAME_SIZE_VERSION_400A
// for the shorter record of older systems, or sizeof(OPENFILENAMEA)).
// Returns the dialog's result; when it is non-zero and lpszPath is not null,
// the chosen path is copied to lpszPath, which holds MAX_PATH characters.
BOOL AfxGetOpenFilePath(HWND hOwner, LPCTSTR lpszFilter, DWORD dwFlags, LPCTSTR lpszInitialDir,
                        DWORD dwStructSize, LPTSTR lpszPath);
