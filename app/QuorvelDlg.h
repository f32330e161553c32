// The program's main window: a skinned dialog on template 102 titled
// "Trellmar". It shows the picture in control 1001, the play list of the
// card's clips, the playback buttons and sliders, the time and date labels,
// the G-sensor graph and the speedometer, and owns the detail and map
// dialogs. The player controller's messages end here.
#pragma once

#include <string>
#include <vector>

#include "ThemeClass/dialog/ThemeDialog.h"
#include "app/ConfigDlg.h"
#include "app/DlgDetail.h"
#include "app/DlgGoogle.h"
#include "app/play_list.h"
#include "app/recorder_records.h"
#include "app/res/resource.h"

// The dialog's message to itself: the end of the clip of the given start,
// taken up once the engine thread that reported it has been let go.
#define WM_QUORVEL_CLIPEND (WM_APP + 0x40)
// ...and, after it was made active, the raise of its shown map and detail
// windows above it.
#define WM_QUORVEL_RAISEPOPUPS (WM_APP + 0x41)

class CPlayerCtrl;
class CThemeButton;
class CThemeListCtrl;
class CThemeSlider;
class CThemeStatic;

class CQuorvelDlg : public CThemeDialog {
public:
    enum { IDD = IDD_QUORVEL_DIALOG };
    explicit CQuorvelDlg(CWnd* pParent = nullptr);
    ~CQuorvelDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Enter does not end the dialog; the cancel road (Escape is swallowed
    // before) is the one close sequence of X, WM_CLOSE and Alt+F4.
    void OnOK() override;
    void OnCancel() override;

    // Play list (rows are sorted; each row's item data is its record).
    int BuildPlayList();
    void FillPlayList();
    void OpenAndPlay(CString strPath);
    void PlayNext();
    // What the FOLDER command does once a folder is chosen.
    void ChooseFolder(LPCTSTR lpszFolder);

    int ShowOpenFileDialog(CWnd* pOwner, LPCTSTR lpszFilter, DWORD dwFlags, char* pszPath);
    // The open-file command after the choice: the single-file road.
    void OpenSingleFile(LPCTSTR lpszPath);
    void ShowControlGroup(int nCmdShow);
    // The speed the speedometer shows (km/h), redrawn at once.
    void ShowSpeed(float fSpeedKmh);
    // The date label, the speedometer and the detail values as before any
    // record: a clip that opens shows none of the previous clip's data.
    void ShowNoRecorderData();
    // Paints the picture area black now; it stays black until the clip that
    // opens next draws its first picture (for a clip without pictures, for
    // good): no picture of another clip, nor its date, stands there.
    void ClearPicture();
    // True while the picture area is kept black (see ClearPicture).
    BOOL IsPictureCleared() const;
    // A format of the card in the given drive succeeded: when the play list
    // reads that drive, its clips are gone; a clip of it that plays stops,
    // and the list is built again.
    void OnCardFormatted(char cDrive);
    // A format of the card in the given drive is about to start: a clip of
    // it that plays stops, so that nothing of the card stays open.
    void OnCardFormatting(char cDrive);

    // Read by tests and the program-level driver.
    int GetSpeed() const { return int(m_nSpeed); }
    BOOL IsSoundOn() const { return m_bSoundOn; }
    BOOL IsPlayFromList() const { return m_bPlayFromList; }
    int GetCurItem() const { return m_nCurItem; }
    int GetEntryCount() const { return m_nEntryCount; }
    const PlayListEntry& GetEntry(int i) const { return m_Entries[i]; }
    const char* GetFolder() const { return m_szFolder; }
    float GetSpeedKmh() const { return m_fSpeedKmh; }
    CPlayerCtrl* GetPlayer() const { return m_pPlayer; }
    CDlgDetail& GetDetailDialog() { return m_dlgDetail; }
    CDlgGoogle& GetMapDialog() { return m_dlgMap; }
    CThemeListCtrl* GetPlayList() const { return m_pPlayList; }
    CThemeSlider* GetVolumeSlider() const { return m_pSliderVolume; }
    CThemeSlider* GetSeekSlider() const { return m_pSliderSeek; }
    UINT GetPlayFace() const { return m_nPlayFace; }
    UINT GetSoundFace() const { return m_nSoundFace; }
    BOOL IsClosed() const { return m_bClosed; }

protected:
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg LRESULT OnQueryDragIconMessage(WPARAM wParam, LPARAM lParam);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnPlayPause();
    afx_msg void OnOpenFile();
    afx_msg void OnMap();
    afx_msg void OnConfig();
    afx_msg void OnFolder();
    afx_msg void OnCloseButton();
    afx_msg void OnMinimize();
    afx_msg void OnSlower();
    afx_msg void OnFaster();
    afx_msg void OnNext();
    afx_msg void OnRadioAll();
    afx_msg void OnBtnHidden();
    afx_msg void OnDetail();
    afx_msg void OnDblclkPlayList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSeekSlider(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSeekSliderReleased(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnVolumeSlider(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    void InitPlayer();
    void SetButtonCaptions();
    void ApplyDialogSkin();
    void ApplyControlStyles();
    void CreateMapDialog();
    void CreateDetailDialog();
    void UpdateSpeedLabel();
    // The speed chosen with the speed buttons.
    void ChooseSpeed(unsigned percent);
    void ToggleSound();
    // The speaker's face and the switch behind it (not the volume).
    void ShowSoundOn(BOOL bOn);
    // A volume the user chose (Up, Down, the volume slider).
    void ChooseVolume(int nPercent);
    // Play, from the play button and Space alike, at the chosen speed.
    void PlayAtSpeed();
    // The thumb that held a playing clip has been let go: play goes on
    // from where it was dropped.
    void LetThumbGo();
    void SetPlayFace(UINT nBitmap);
    void OnPlayerPosition(WPARAM wParam, LPARAM lParam);
    void OnPlayerEndOfStream();
    // The end of the clip that plays: the next row, or the play face for a
    // single clip; once per clip, whichever report of the end comes first.
    void OnClipEnd();
    // Puts the map and detail windows that are shown above this dialog.
    // They are its own and stand above it on Windows; where Wine stacks the
    // windows, an activation of the dialog that its window system reports
    // late, or a focus change inside it, can raise it over them without a
    // word to either. Done on each activation and each clip's open.
    void RaiseShownPopups();
    // The record index of the newest report of this kind still queued (the
    // older ones are taken out), else wParam. While paused the engine draws
    // the picture again every 10 ms and each drawing reports its record
    // anew; handled one by one, the reports pile up faster than the labels
    // are written, and commands and input wait behind them.
    WPARAM NewestQueued(UINT message, WPARAM wParam);
    // The position reports queued: each record on its way to the newest
    // goes to the map, so its track misses no fix (a record repeated back to
    // back, as the paused redraws repeat it, goes once); the newest is then
    // shown everywhere.
    void OnPlayerGpsReports(WPARAM index);
    bool DecodeGps(WPARAM index, GpsFix* fix) const;
    // The record to the map, unless it stands there already.
    void ShowGpsOnMap(WPARAM index);
    void MoveMap(WPARAM index, const GpsFix& fix);
    void OnPlayerGps(WPARAM index);
    void OnPlayerGSensor(WPARAM index);
    void OnPlayerBadFile();
    // The card of the clip that was to play, or played, cannot be reached
    // (pulled out, its folder renamed): the clip stops and says so once;
    // the rows stay, for when the card is back.
    void OnClipFileGone();
    // Keeps where the clip stood at the moment it failed (its card out of
    // reach, its file alone gone, or both in place): the bad-file report
    // that follows goes by that, not by what they answer when it comes.
    void NoteFailure();
    // Notes what the volume of a listed path answers, once per volume until
    // the list is built again.
    void NoteVolume(const std::string& path);
    // Closes the clip (its file gone or erased, or no longer in the list),
    // drops what it reported and shows the player stopped with nothing of
    // the clip; the rows stay.
    void StopClip();
    // The play face, the time text of no clip and the thumb at the start.
    void ShowStopped();
    // The graph shows its back until the next clip opens.
    void ClearGraph();
    // Takes what the clip just closed reported and was not handled yet out
    // of the queue: its positions and its records.
    void DropClosedClipReports();
    // Stops and destroys the controller and frees the instruments' images,
    // once, whichever road closes the dialog.
    void Shutdown();
    void DrawGraph(CDC* pDC);
    int CursorX() const;  // where the graph's cursor stands for the position now
    void DrawDial(CDC* pDC);
    void EnsureBuffers(CDC* pDC);
    // The record shown in a row, or -1.
    int RecordOfRow(int nRow) const;
    void PlayRow(int nRow);
    // Plays the row the user double-clicked: the list's selection mark.
    void PlayChosenRow();
    // Plays the row double-clicked while the engine was busy, where it
    // stands now.
    void PlayAskedRow();

    CDlgGoogle m_dlgMap;
    CDlgDetail m_dlgDetail;
    CThemeStatic* m_pLabelSpeed = nullptr;
    CThemeButton* m_pBtnPlay = nullptr;
    CThemeStatic* m_pLabelTime = nullptr;
    CThemeStatic* m_pLabelDate = nullptr;
    CThemeStatic* m_pStaticSound = nullptr;
    CThemeSlider* m_pSliderVolume = nullptr;
    CThemeSlider* m_pSliderSeek = nullptr;
    CThemeListCtrl* m_pPlayList = nullptr;
    int m_nEntryCount = 0;
    HICON m_hIcon = nullptr;
    CPlayerCtrl* m_pPlayer = nullptr;
    CPen m_penX, m_penY, m_penZ;
    CDC m_dcGraphBack, m_dcGraph, m_dcGraphWork, m_dcDial;
    CBitmap m_bmpGraphBack, m_bmpGraph, m_bmpGraphWork, m_bmpDialFace, m_bmpDial;
    BOOL m_bFirstPaint = TRUE;
    BOOL m_bGraphDirty = TRUE;
    BOOL m_bMapCreated = FALSE;
    BOOL m_bDetailCreated = FALSE;
    BOOL m_bPlayFromList = FALSE;
    BOOL m_bSoundOn = TRUE;
    int m_nCurItem = -1;
    float m_fSpeedKmh = 0;
    // What the graph's cursor and the dial last showed, and the GPS record
    // last shown: a report that changes none of them repaints nothing.
    int m_nPaintedCursorX = -1;
    float m_fPaintedSpeedKmh = -1;
    int m_nShownGpsIndex = -1;
    // The GPS record the map was last sent; it differs from the labels'
    // while a burst of reports is taken up.
    int m_nMapGpsIndex = -1;
    unsigned m_nSpeed = 100;
    char m_szFolder[MAX_PATH] = {};
    // One record per clip, however many the folder holds (at least 2048).
    std::vector<PlayListEntry> m_Entries;
    // The volumes of the listed clips as they answered when the list was
    // built (see PlayListVolumes).
    PlayListVolumes m_volumes;

    // The clip last started, so that an unplayable one leaves the list by
    // its own row whatever the list did meanwhile (FOLDER rebuilds the
    // records and the rows).
    std::string m_strPlayingPath;
    UINT m_nPlayFace = IDB_PLAY;
    UINT m_nSoundFace = IDB_SOUND_ON;
    BOOL m_bClosed = FALSE;
    BOOL m_bClipEndHandled = FALSE;
    // The record of a row double-clicked while the clip opened or got ready
    // after a seek (-1: none): played at the first report that the clip
    // stands elsewhere, or at its end. A clip started meanwhile by another
    // road, or a list built anew, drops it.
    int m_nAskedRecord = -1;
    // Where the clip that failed last stood when it failed (see NoteFailure).
    ClipReach m_failedReach = CLIP_REACHABLE;
    // Set by PlayAtSpeed, and by a speed chosen while the clip does not
    // play: the chosen speed is handed over at the first report that the
    // clip plays.
    BOOL m_bSpeedDue = FALSE;
    // The seek thumb was taken while the clip played: the clip is paused
    // under it, and plays on from where it is let go.
    BOOL m_bPlayHeldByThumb = FALSE;
    // Set by ClearPicture: the picture area is black until the open clip
    // draws a picture.
    BOOL m_bClearPicture = FALSE;
    // Counts the clips started; a deferred clip end names the start it
    // belongs to.
    WPARAM m_nClipSerial = 0;
    // Selected into the buffers' DCs at creation, put back before they go.
    HGDIOBJ m_hOldGraphBack = nullptr, m_hOldGraph = nullptr, m_hOldGraphWork = nullptr,
            m_hOldDial = nullptr;
    GSensorLabels m_gLabels;
    CString m_strLastDialText;
};
