// The card format window: a status label and a progress bar while a worker
// thread formats the recorder's card through the system's FormatEx as FAT32
// labelled "D-UVUDOVID", then fresh default settings files on the card. A
// modal skinned dialog on template 158, opened by the configuration dialog.
#pragma once

#include <functional>

#include "ThemeClass/dialog/ThemeDialog.h"
#include "app/res/resource.h"

class CThemeProgress;
class CThemeStatic;

// Posted by the format worker to the format dialog's window.
#define WM_FORMAT_PROGRESS 0x3401  // wParam: percent done
#define WM_FORMAT_FAILED 0x3402
#define WM_FORMAT_DONE 0x3403

// FormatEx's progress function: command, sub-action, the command's data.
typedef BOOLEAN(WINAPI* PFMIFSCALLBACK)(DWORD dwCommand, DWORD dwSubAction, PVOID pvArgument);
typedef VOID(WINAPI* PFORMATEX)(PWCHAR pszDriveRoot, DWORD dwMediaType, PWCHAR pszFileSystem,
                                PWCHAR pszLabel, BOOL bQuickFormat, DWORD dwClusterSize,
                                PFMIFSCALLBACK pfnCallback);

// What the format dialog asks of its opener; an empty operation is skipped
// (no drive, settings not written).
struct FormatCardOps {
    std::function<char()> selectedDrive;           // the card's drive letter, or 0
    std::function<void(char drive)> releaseDrive;  // closes what is open on it
    std::function<void()> resetSettings;           // the default settings, shown
    std::function<int(char drive)> saveSettings;   // 0 once the files are written
};

class CDlgFormat : public CThemeDialog {
public:
    enum { IDD = IDD_FORMAT };
    explicit CDlgFormat(CWnd* pParent = nullptr);
    ~CDlgFormat() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Enter, Escape and Alt+F4 arrive here: ignored while the format runs.
    void OnOK() override;
    void OnCancel() override;

    static UINT __cdecl FormatThread(LPVOID pParam);
    static BOOLEAN WINAPI FormatCallback(DWORD dwCommand, DWORD dwSubAction, PVOID pvArgument);

    BOOL IsFormatting() const { return m_bRunning; }
    // The format reported success: the card was erased.
    BOOL IsFormatted() const { return m_bFormatted; }
    char GetDrive() const { return m_cDrive; }

    CThemeStatic* m_pStatus = nullptr;
    CThemeProgress* m_pProgress = nullptr;
    FormatCardOps m_ops;

protected:
    void OnFormatDone();
    void OnFormatFailed();

    char m_cDrive = '\0';  // the drive being formatted, taken at the start
    BOOL m_bRunning = FALSE;
    BOOL m_bFormatted = FALSE;

    DECLARE_MESSAGE_MAP()
};

// The format dialog being shown (set by its initialisation).
extern CDlgFormat* g_pFormatDlg;
