// The main dialog's commands: buttons, sliders, keys, the sound switch, the
// child dialogs, the one close sequence and the look of the dialog and its
// controls.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include "ThemeClass/controls/ThemeButton.h"
#include "ThemeClass/draw/ThemeConfig.h"
#include "ThemeClass/lists/ThemeListCtrl.h"
#include "ThemeClass/controls/ThemeRadio.h"
#include "ThemeClass/controls/ThemeSlider.h"
#include "ThemeClass/controls/ThemeStatic.h"
#include "app/QuorvelDlg.h"
#include "app/StylePreset_win32.h"
#include "app/instruments.h"
#include "app/player_ctrl.h"
#include "classlib/afxfiledlg.h"

namespace {

const char kWindowText[] = "Trellmar";

int CALLBACK BrowseCallbackProc(HWND hWnd, UINT uMsg, LPARAM, LPARAM lpData) {
    if (uMsg == BFFM_INITIALIZED) ::SendMessageA(hWnd, BFFM_SETSELECTIONA, TRUE, lpData);
    return 0;
}

}  // namespace

// --- Keys -------------------------------------------------------------------------

BOOL CQuorvelDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN) {
        switch (pMsg->wParam) {
            case VK_RETURN:
            case VK_ESCAPE: return TRUE;
            case VK_LEFT:
            case VK_RIGHT:
                // The repeat count of a held key that came faster than it
                // was taken, and whether the key was down before.
                if (m_pPlayer)
                    m_pPlayer->KeyStep(pMsg->wParam == VK_LEFT ? -100 : 100,
                                       int(LOWORD(pMsg->lParam)), (pMsg->lParam & (1 << 30)) != 0);
                break;
            case VK_UP:
            case VK_DOWN:
                if (m_pSliderVolume) {
                    const int pos = m_pSliderVolume->GetPos();
                    m_pSliderVolume->SetPos(pMsg->wParam == VK_UP ? Volume_Up(pos)
                                                                  : Volume_Down(pos));
                    ChooseVolume(m_pSliderVolume->GetPos());
                }
                break;
            case VK_SPACE: OnPlayPause(); return TRUE;
            default: break;
        }
    }
    return CThemeDialog::PreTranslateMessage(pMsg);
}

// --- Playback ---------------------------------------------------------------------

void CQuorvelDlg::SetPlayFace(UINT nBitmap) {
    m_nPlayFace = nBitmap;
    if (m_pBtnPlay) SetButtonImage(m_pBtnPlay, nBitmap);
}

void CQuorvelDlg::OnPlayPause() {
    if (!m_pPlayer) return;
    const int state = m_pPlayer->GetState();
    // A clip on its way back to play (opening, or buffering again after a
    // seek) reads as busy or paused for a while; the face still shows it
    // playing, and it is paused as a playing one is: the engine keeps the
    // pause for when it is ready. A seek of the paused clip reads as busy
    // too, with the face showing it paused: the press plays, and the engine
    // keeps the play for when the seek has landed.
    const bool onTheWayToPlay =
        (state == CTRL_STATE_BUSY || state == CTRL_STATE_PAUSED) && m_nPlayFace == IDB_PAUSE;
    if (state == CTRL_STATE_PLAYING || onTheWayToPlay) {
        SetPlayFace(IDB_PLAY);
        m_pPlayer->Pause();
    } else if (state == CTRL_STATE_PAUSED || state == CTRL_STATE_BUSY) {
        PlayAtSpeed();
    }
}

void CQuorvelDlg::PlayAtSpeed() {
    SetPlayFace(IDB_PAUSE);
    m_pPlayer->Play();
    // The speed chosen meanwhile (paused, a speed only changes the label)
    // is set once the clip plays: the first report that says so.
    m_bSpeedDue = TRUE;
}

int CQuorvelDlg::ShowOpenFileDialog(CWnd* pOwner, LPCTSTR lpszFilter, DWORD dwFlags,
                                    char* pszPath) {
    // The shorter record of older systems, and no initial folder.
    const int result = AfxGetOpenFilePath(pOwner ? pOwner->m_hWnd : nullptr, lpszFilter, dwFlags,
                                          nullptr, OPENFILENAME_SIZE_VERSION_400A, pszPath);
    if (!result || !pszPath) return 0;
    m_bGraphDirty = TRUE;
    return result;
}

void CQuorvelDlg::OnOpenFile() {
    static const char kFilter[] = "RivavEzu File(*.mp4)\0*.mp4\0";
    char path[MAX_PATH] = {};
    if (!ShowOpenFileDialog(this, kFilter, 0, path)) return;
    OpenSingleFile(path);
}

void CQuorvelDlg::OpenSingleFile(LPCTSTR lpszPath) {
    m_fSpeedKmh = 0;
    if (!m_pPlayer || m_pPlayer->GetState() == CTRL_STATE_BUSY) return;
    m_bPlayFromList = FALSE;
    CFileFind find;
    if (!lpszPath || !find.FindFile(lpszPath)) return;
    find.FindNextFile();
    PlayListEntry& e = m_Entries[0];
    e.strPath = std::string(find.GetFilePath());
    e.strExtra.clear();
    e.nKind = 0;
    WIN32_FILE_ATTRIBUTE_DATA attr;
    if (!::GetFileAttributesExA(e.strPath.c_str(), GetFileExInfoStandard, &attr)) return;
    const uint64_t length = (uint64_t(attr.nFileSizeHigh) << 32) | attr.nFileSizeLow;
    if (length < uint64_t(PLAYLIST_MIN_LENGTH)) {
        AfxMessageBox(IDS_CANNOT_PLAY);
        return;
    }
    SYSTEMTIME st = {};
    ::FileTimeToSystemTime(&attr.ftLastWriteTime, &st);
    e.strDateText =
        PlayList_DateText({st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond});
    m_nEntryCount = 1;
    FillPlayList();
    m_nCurItem = -1;
    m_strPlayingPath = e.strPath;
    OpenAndPlay(e.strPath.c_str());
}

void CQuorvelDlg::UpdateSpeedLabel() {
    if (m_pLabelSpeed) m_pLabelSpeed->SetText(Speed_Label(m_nSpeed));
}

void CQuorvelDlg::OnSlower() { ChooseSpeed(Speed_Slower(m_nSpeed)); }

void CQuorvelDlg::OnFaster() { ChooseSpeed(Speed_Faster(m_nSpeed)); }

void CQuorvelDlg::ChooseSpeed(unsigned percent) {
    m_nSpeed = percent;
    // Not playing now (paused, opening, or buffering again after a seek of
    // the playing clip): the speed is set by the first report that finds the
    // clip playing, as the label already shows it.
    if (m_pPlayer && m_pPlayer->GetState() == CTRL_STATE_PLAYING)
        m_pPlayer->SetSpeed(int(m_nSpeed));
    else
        m_bSpeedDue = TRUE;
    UpdateSpeedLabel();
}

void CQuorvelDlg::OnNext() {
    if (m_bPlayFromList) PlayNext();
}

void CQuorvelDlg::OnRadioAll() {
    m_bPlayFromList = FALSE;
    FillPlayList();
}

void CQuorvelDlg::OnBtnHidden() {}

void CQuorvelDlg::OnSeekSlider(NMHDR* pNMHDR, LRESULT* pResult) {
    // Playing or paused, the clip follows the thumb: each position goes once
    // the engine has shown the one before, the last where it is let go.
    // Taken while the clip plays, the thumb holds the clip as it holds a
    // paused one, and play goes on from where it is let go (a click on the
    // track is a seek of the playing clip, which plays on from there).
    if (m_pPlayer && m_pSliderSeek) {
        if (m_pSliderSeek->IsDragging() && !m_bPlayHeldByThumb && m_nPlayFace == IDB_PAUSE) {
            m_bPlayHeldByThumb = TRUE;
            m_pPlayer->Pause();
        }
        m_pPlayer->SeekLatest(m_pSliderSeek->GetPos());
    }
    if (pResult) *pResult = 0;
}

void CQuorvelDlg::OnSeekSliderReleased(NMHDR* pNMHDR, LRESULT* pResult) {
    if (m_bPlayHeldByThumb) LetThumbGo();
    if (pResult) *pResult = 0;
}

void CQuorvelDlg::LetThumbGo() {
    m_bPlayHeldByThumb = FALSE;
    // Paused meanwhile by Space or the play button: it stays paused. The
    // engine keeps the play for when the thumb's last seek has landed, and
    // a seek still kept back goes from the playing clip, which plays on
    // after it.
    if (m_pPlayer && m_nPlayFace == IDB_PAUSE) PlayAtSpeed();
}

void CQuorvelDlg::OnVolumeSlider(NMHDR* pNMHDR, LRESULT* pResult) {
    if (m_pSliderVolume) ChooseVolume(m_pSliderVolume->GetPos());
    if (pResult) *pResult = 0;
}

void CQuorvelDlg::ChooseVolume(int nPercent) {
    // A volume chosen is one to be heard: while muted, the sound comes back
    // at it and the speaker shows it on, as the system's own volume keys do.
    if (!m_bSoundOn) {
        ShowSoundOn(TRUE);
        if (m_pStaticSound) m_pStaticSound->Invalidate(FALSE);
    }
    if (m_pPlayer) m_pPlayer->SetVolume(nPercent);
}

void CQuorvelDlg::ShowSoundOn(BOOL bOn) {
    m_bSoundOn = bOn;
    m_nSoundFace = bOn ? IDB_SOUND_ON : IDB_SOUND_OFF;
    if (m_pStaticSound) SetStaticImage(m_pStaticSound, m_nSoundFace);
}

void CQuorvelDlg::ToggleSound() {
    ShowSoundOn(!m_bSoundOn);
    if (m_pPlayer)
        m_pPlayer->SetVolume(m_bSoundOn && m_pSliderVolume ? m_pSliderVolume->GetPos() : 0);
    if (m_pStaticSound) m_pStaticSound->Invalidate(FALSE);
}

// --- Child dialogs ----------------------------------------------------------------

void CQuorvelDlg::CreateMapDialog() {
    if (m_bMapCreated) return;
    if (m_dlgMap.Create(CDlgGoogle::IDD, this)) m_bMapCreated = TRUE;
}

void CQuorvelDlg::CreateDetailDialog() {
    m_dlgDetail.m_pMainDlg = this;
    if (m_bDetailCreated) return;
    if (m_dlgDetail.Create(CDlgDetail::IDD, this)) m_bDetailCreated = TRUE;
}

void CQuorvelDlg::OnMap() {
    if (!m_bMapCreated) return;
    m_dlgMap.ShowWindow(SW_SHOW);
    m_dlgMap.SetForegroundWindow();
    m_dlgMap.SetMapFocus();
    RaiseShownPopups();
}

void CQuorvelDlg::RaiseShownPopups() {
    for (CWnd* popup : {static_cast<CWnd*>(&m_dlgDetail), static_cast<CWnd*>(&m_dlgMap)}) {
        if (popup->GetSafeHwnd() && popup->IsWindowVisible())
            ::SetWindowPos(popup->m_hWnd, HWND_TOP, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void CQuorvelDlg::OnDetail() {
    if (!m_bDetailCreated) return;
    CRect rcMain, rcDetail;
    GetWindowRect(&rcMain);
    m_dlgDetail.GetWindowRect(&rcDetail);
    // The detail dialog is a child of no kind here but a popup: screen
    // coordinates place it.
    m_dlgDetail.MoveWindow(rcMain.left + 661, rcMain.top + 354, rcDetail.Width(), rcDetail.Height(),
                           TRUE);
    m_dlgDetail.ShowWindow(SW_SHOW);
    RaiseShownPopups();
}

void CQuorvelDlg::OnConfig() {
    CConfigDlg dlg(nullptr);
    dlg.m_onCardFormatting = [this](char cDrive) { OnCardFormatting(cDrive); };
    dlg.m_onCardFormatted = [this](char cDrive) { OnCardFormatted(cDrive); };
    dlg.DoModal();
}

void CQuorvelDlg::OnFolder() {
    CString strTitle;
    strTitle.LoadString(IDS_SELECT_FOLDER);
    // The browser writes a display name even when it is cancelled (Wine
    // does): a buffer of its own, so that a cancel leaves the folder alone.
    char szDisplayName[MAX_PATH] = {};
    BROWSEINFOA bi = {};
    bi.hwndOwner = m_hWnd;
    bi.pszDisplayName = szDisplayName;
    bi.lpszTitle = strTitle;
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    bi.lpfn = BrowseCallbackProc;
    bi.lParam = reinterpret_cast<LPARAM>(m_szFolder);
    LPITEMIDLIST pidl = ::SHBrowseForFolderA(&bi);
    if (!pidl) return;
    char path[MAX_PATH] = {};
    const BOOL ok = ::SHGetPathFromIDListA(pidl, path);
    ::CoTaskMemFree(pidl);
    if (ok) ChooseFolder(path);
}

void CQuorvelDlg::ShowControlGroup(int nCmdShow) {
    CThemeStatic* labels[5] = {m_dlgDetail.m_pValueX, m_dlgDetail.m_pValueY, m_dlgDetail.m_pValueZ,
                               m_dlgDetail.m_pValueLat, m_dlgDetail.m_pValueLng};
    for (CThemeStatic* p : labels)
        if (p && p->GetSafeHwnd()) p->ShowWindow(nCmdShow);
}

LRESULT CQuorvelDlg::OnNcHitTest(CPoint point) {
    if (m_bDetailCreated && m_dlgDetail.GetSafeHwnd() && m_dlgDetail.IsWindowVisible())
        return HTNOWHERE;
    return CThemeDialog::OnNcHitTest(point);
}

HBRUSH CQuorvelDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (pWnd && pWnd->GetDlgCtrlID() == IDC_VIDEO) {
        pDC->SetBkMode(TRANSPARENT);
        // The video output draws the pictures there and draws them again
        // after a paint, so the area is left as it stands; but from a
        // clip's open to its first picture it is black.
        return static_cast<HBRUSH>(::GetStockObject(IsPictureCleared() ? BLACK_BRUSH : NULL_BRUSH));
    }
    return CThemeDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

// --- Closing ----------------------------------------------------------------------

void CQuorvelDlg::Shutdown() {
    if (m_bClosed) return;
    m_bClosed = TRUE;
    if (m_pPlayer) {
        if (m_pPlayer->GetState() != CTRL_STATE_CLOSED) m_pPlayer->Close();
        CPlayerCtrl::DestroyInstance();
        m_pPlayer = nullptr;
    }
    // The buffers let go of the images before they are freed.
    if (m_dcGraphBack.m_hDC && m_hOldGraphBack) {
        m_dcGraphBack.SelectObject(m_hOldGraphBack);
        m_hOldGraphBack = nullptr;
    }
    m_bmpGraphBack.DeleteObject();
    m_bmpDialFace.DeleteObject();
}

void CQuorvelDlg::OnCloseButton() { Close(); }

void CQuorvelDlg::OnMinimize() { ShowWindow(SW_MINIMIZE); }

void CQuorvelDlg::OnOK() {}

void CQuorvelDlg::OnCancel() {
    Shutdown();
    CThemeDialog::OnCancel();
}

// --- Look -------------------------------------------------------------------------

void CQuorvelDlg::SetButtonCaptions() {
    static const struct {
        UINT id, text;
    } kCaptions[] = {{IDC_MAP, IDS_MAP},
                     {IDC_CONFIG, IDS_CONFIG},
                     {IDC_FOLDER, IDS_FOLDER},
                     {IDC_DETAIL, IDS_DETAIL}};
    for (const auto& c : kCaptions) {
        CString s;
        s.LoadString(c.text);
        SetDlgItemText(c.id, s);
    }
}

void CQuorvelDlg::ApplyDialogSkin() {
    SetFontColor(0xE6E6E6);
    SetShadowColor(0xC8C8C8);
    SetFontBold(FALSE);
    SetFontSize(16);
    SetAlignFormat(DT_CENTER | DT_VCENTER);
    SetCaptionArea(CRect(1, 1, -1, 40));
    SetBackImage(GetAppFolder() + "Image\\IDB_DLG_POPUP_COMMON.gif");
    SetCaption(kWindowText);
    SetWindowText(kWindowText);
    SetMouseDragMove(1);
}

void CQuorvelDlg::ApplyControlStyles() {
    ApplyCloseButtonStyle(dynamic_cast<CThemeButton*>(ReplaceControl(IDC_CLOSE)));
    ApplyMinimizeButtonStyle(dynamic_cast<CThemeButton*>(ReplaceControl(IDC_MINIMIZE)));
    static const struct {
        UINT id, bitmap;
    } kImageButtons[] = {{IDC_OPEN_FILE, IDB_OPEN},
                         {IDC_NEXT, IDB_NEXT},
                         {IDC_FASTER, IDB_FASTER},
                         {IDC_SLOWER, IDB_SLOWER}};
    for (const auto& b : kImageButtons)
        SetButtonImage(dynamic_cast<CThemeButton*>(ReplaceControl(b.id)), b.bitmap);
    m_pBtnPlay = dynamic_cast<CThemeButton*>(ReplaceControl(IDC_PLAY_PAUSE));
    SetPlayFace(IDB_PLAY);
    for (UINT id : {IDC_DETAIL, IDC_MAP, IDC_CONFIG, IDC_FOLDER})
        ApplyTextButtonStyle(dynamic_cast<CThemeButton*>(ReplaceControl(id)));
    m_pLabelSpeed = dynamic_cast<CThemeStatic*>(ReplaceControl(IDC_SPEED_LABEL));
    ApplyLabelStyle(m_pLabelSpeed);
    m_pLabelTime = dynamic_cast<CThemeStatic*>(ReplaceControl(IDC_TIME_LABEL));
    ApplyValueLabelStyle(m_pLabelTime);
    m_pLabelDate = dynamic_cast<CThemeStatic*>(ReplaceControl(IDC_DATE_LABEL));
    ApplyValueLabelStyle(m_pLabelDate);
    m_pStaticSound = dynamic_cast<CThemeStatic*>(ReplaceControl(IDC_SOUND));
    SetStaticImage(m_pStaticSound, IDB_SOUND_ON);
    m_pSliderSeek = dynamic_cast<CThemeSlider*>(ReplaceControl(IDC_SEEK_SLIDER));
    ApplySliderStyle(m_pSliderSeek);
    m_pSliderVolume = dynamic_cast<CThemeSlider*>(ReplaceControl(IDC_VOLUME_SLIDER));
    ApplySliderStyle(m_pSliderVolume);
    m_pPlayList = dynamic_cast<CThemeListCtrl*>(ReplaceControl(IDC_PLAYLIST));
    ApplyListStyle(m_pPlayList);
    CThemeRadio* pPlay = dynamic_cast<CThemeRadio*>(ReplaceControl(IDC_RADIO_PLAY));
    ApplyPlayRadioStyle(pPlay);
    if (pPlay) pPlay->SetCheck(1);
}
