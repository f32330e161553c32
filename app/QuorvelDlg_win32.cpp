// The main dialog: construction, initialisation, the player controller's
// messages and the painting of the G-sensor graph and the speedometer.
#include "app/QuorvelDlg.h"

#include <cstdio>
#include <cstring>

#include "ThemeClass/controls/ThemeButton.h"
#include "ThemeClass/draw/ThemeConfig.h"
#include "ThemeClass/lists/ThemeListCtrl.h"
#include "ThemeClass/controls/ThemeSlider.h"
#include "ThemeClass/controls/ThemeStatic.h"
#include "app/StylePreset_win32.h"
#include "app/instruments.h"
#include "app/player_ctrl.h"
#include "app/player_ctrl_win32.h"

namespace {

// Client places of the instruments.
const int kGraphX = 14, kGraphY = 602;
const int kDialX = 685, kDialY = 520;
// The cursor's strip, invalidated by every position report.
const RECT kCursorRect = {54, 602, 563, 699};
const RECT kDialRect = {685, 520, 859, 694};

const COLORREF kPenX = 0xBC7200, kPenY = 0x1EC81E, kPenZ = 0x1E1EC8;

}  // namespace

BEGIN_MESSAGE_MAP(CQuorvelDlg, CThemeDialog)
ON_WM_PAINT()
ON_MESSAGE(WM_QUERYDRAGICON, OnQueryDragIconMessage)
ON_WM_CTLCOLOR()
ON_WM_NCHITTEST()
ON_BN_CLICKED(IDC_PLAY_PAUSE, OnPlayPause)
ON_BN_CLICKED(IDC_OPEN_FILE, OnOpenFile)
ON_BN_CLICKED(IDC_MAP, OnMap)
ON_BN_CLICKED(IDC_CONFIG, OnConfig)
ON_BN_CLICKED(IDC_FOLDER, OnFolder)
ON_BN_CLICKED(IDC_CLOSE, OnCloseButton)
ON_BN_CLICKED(IDC_MINIMIZE, OnMinimize)
ON_BN_CLICKED(IDC_SLOWER, OnSlower)
ON_BN_CLICKED(IDC_FASTER, OnFaster)
ON_BN_CLICKED(IDC_NEXT, OnNext)
ON_BN_CLICKED(IDC_RADIO_PLAY, OnRadioAll)
ON_BN_CLICKED(IDC_RADIO_HIDDEN, OnBtnHidden)
ON_BN_CLICKED(IDC_DETAIL, OnDetail)
ON_NOTIFY(NM_DBLCLK, IDC_PLAYLIST, OnDblclkPlayList)
ON_NOTIFY(kSkinPosChanging, IDC_SEEK_SLIDER, OnSeekSlider)
ON_NOTIFY(kSkinPosReleased, IDC_SEEK_SLIDER, OnSeekSliderReleased)
ON_NOTIFY(kSkinPosChanging, IDC_VOLUME_SLIDER, OnVolumeSlider)
END_MESSAGE_MAP()

CQuorvelDlg::CQuorvelDlg(CWnd* pParent)
    : CThemeDialog(IDD, pParent), m_dlgMap(nullptr), m_dlgDetail(nullptr) {
    m_Entries.resize(PLAYLIST_RECORDS);
    m_hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
}

CQuorvelDlg::~CQuorvelDlg() {
    Shutdown();
    // The buffers give back what was selected into them before they go.
    if (m_dcGraphBack.m_hDC && m_hOldGraphBack) m_dcGraphBack.SelectObject(m_hOldGraphBack);
    if (m_dcGraph.m_hDC && m_hOldGraph) m_dcGraph.SelectObject(m_hOldGraph);
    if (m_dcGraphWork.m_hDC && m_hOldGraphWork) m_dcGraphWork.SelectObject(m_hOldGraphWork);
    if (m_dcDial.m_hDC && m_hOldDial) m_dcDial.SelectObject(m_hOldDial);
}

void CQuorvelDlg::DoDataExchange(CDataExchange* pDX) { CThemeDialog::DoDataExchange(pDX); }

LRESULT CQuorvelDlg::OnQueryDragIconMessage(WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(OnQueryDragIcon());
}

HCURSOR CQuorvelDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

BOOL CQuorvelDlg::OnInitDialog() {
    CThemeDialog::OnInitDialog();

    CString strAbout;
    HMENU hSysMenu = ::GetSystemMenu(m_hWnd, FALSE);
    if (hSysMenu && strAbout.LoadString(IDS_ABOUTBOX) && !strAbout.IsEmpty()) {
        ::AppendMenuA(hSysMenu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuA(hSysMenu, MF_STRING, IDM_ABOUTBOX, strAbout);
    }
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    SetButtonCaptions();
    SetWindowPos(nullptr, 0, 0, 897, 720, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    m_nSpeed = 100;
    m_penX.CreatePen(PS_SOLID, 1, kPenX);
    m_penZ.CreatePen(PS_SOLID, 1, kPenZ);
    m_penY.CreatePen(PS_SOLID, 1, kPenY);

    ApplyDialogSkin();
    ApplyControlStyles();

    if (m_pPlayList) {
        CString strColumn;
        strColumn.LoadString(IDS_PLAYLIST);
        m_pPlayList->InsertColumn(0, strColumn, LVCFMT_LEFT, 218);
    }
    if (m_pSliderVolume) {
        m_pSliderVolume->SetRange(0, 100);
        m_pSliderVolume->SetPos(100);
    }

    CreateMapDialog();
    CreateDetailDialog();
    InitPlayer();
    m_fSpeedKmh = 0;

    const std::string folder = PlayList_DefaultFolder(std::string(GetAppFolder()));
    if (::GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES) {
        lstrcpynA(m_szFolder, folder.c_str(), sizeof m_szFolder);
        BuildPlayList();
    }
    return TRUE;
}

void CQuorvelDlg::InitPlayer() {
    m_pPlayer = CPlayerCtrl::GetInstance();
    if (!m_pPlayer) {
        // Nobody chose the controller's bindings: the real engine and windows.
        PlayerCtrl_UseWin32Bindings();
        m_pPlayer = CPlayerCtrl::GetInstance();
    }
    if (!m_pPlayer) return;
    CWnd* pVideo = GetDlgItem(IDC_VIDEO);
    m_pPlayer->SetWindows(m_hWnd, pVideo ? pVideo->m_hWnd : nullptr);
    m_pPlayer->SetVolume(100);
}

LRESULT CQuorvelDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SKIN_LBUTTONDOWN:
            if (wParam == IDC_SOUND) ToggleSound();
            break;
        case WM_PLAYER_OPENED:
            // The clip stands at its start (the controller seeks there before
            // it says so). The last clip's position in the new range would
            // show the thumb at neither clip's place until the first report.
            if (m_pSliderSeek) {
                m_pSliderSeek->SetPos(0);
                m_pSliderSeek->SetRange(0, int(wParam));
            }
            m_bGraphDirty = TRUE;
            // A double click on a row or the move to the next row put the
            // focus back into this dialog, which Wine answers a moment later
            // by raising the dialog over its popups: by then the open that
            // held the window thread is done.
            RaiseShownPopups();
            break;
        case WM_PLAYER_POSITION: OnPlayerPosition(wParam, lParam); break;
        case WM_PLAYER_ENDOFSTREAM: OnPlayerEndOfStream(); break;
        case WM_PLAYER_GPS: OnPlayerGpsReports(wParam); break;
        case WM_PLAYER_GSENSOR: OnPlayerGSensor(NewestQueued(message, wParam)); break;
        case WM_PLAYER_BADFILE: OnPlayerBadFile(); break;
        case WM_PLAYER_READY:
            if (m_pPlayer) m_pPlayer->SendKeptSeek();
            break;
        case WM_QUORVEL_CLIPEND:
            // Only for the clip that reported it: a clip started since (Next,
            // a double click) has an end of its own.
            if (wParam == m_nClipSerial && m_pPlayer && m_pPlayer->GetState() != CTRL_STATE_CLOSED)
                OnClipEnd();
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) PostMessage(WM_QUORVEL_RAISEPOPUPS);
            break;
        case WM_QUORVEL_RAISEPOPUPS: RaiseShownPopups(); break;
        default: break;
    }
    return CThemeDialog::WindowProc(message, wParam, lParam);
}

void CQuorvelDlg::OnPlayerPosition(WPARAM wParam, LPARAM lParam) {
    if (m_nAskedRecord >= 0 && lParam != CTRL_STATE_BUSY && m_pPlayer &&
        m_pPlayer->GetState() != CTRL_STATE_BUSY) {
        PlayAskedRow();
        return;
    }
    // (Not a report queued from before the pause: the controller's own
    // state says playing only from a report after the play.)
    if (lParam == CTRL_STATE_PLAYING && m_bSpeedDue && m_pPlayer &&
        m_pPlayer->GetState() == CTRL_STATE_PLAYING) {
        m_bSpeedDue = FALSE;
        m_pPlayer->SetSpeed(int(m_nSpeed));
    }
    // A drag that ended without a release (the thumb lost the mouse to
    // another window) lets the clip go as a release does.
    if (m_bPlayHeldByThumb && m_pSliderSeek && !m_pSliderSeek->IsDragging()) LetThumbGo();
    if (lParam == CTRL_STATE_PLAYING || lParam == CTRL_STATE_PAUSED) {
        // The thumb stays with the hand that drags it, and where it was let
        // go until the clip has gone there: the reports until then are from
        // before.
        const bool thumbHeld = m_pSliderSeek && (m_pSliderSeek->IsDragging() ||
                                                 (m_pPlayer && m_pPlayer->IsThumbSeekUnderWay()));
        if (m_pSliderSeek && !thumbHeld) m_pSliderSeek->SetPos(int(wParam));
        // Only what changed is painted again: the graph when it is new or
        // its cursor leaves its column, the time when its text changes.
        if (m_bGraphDirty || CursorX() != m_nPaintedCursorX) InvalidateRect(&kCursorRect, FALSE);
        if (m_pLabelTime && m_pPlayer) {
            const char* text = m_pPlayer->GetTimeText();
            if (m_pLabelTime->GetText() != text) m_pLabelTime->SetText(text);
        }
    }
    // Playing again (a seek back or play after the end): its end counts anew.
    if (lParam == CTRL_STATE_PLAYING) m_bClipEndHandled = FALSE;
    // The reports of the end come in a row while the engine stands there;
    // the first one counts. Reports of a closed clip never reach here: the
    // next clip's start drops them from the queue. The engine's own state is
    // not asked: by the time a posted report is handled the engine may have
    // rewound already.
    if (lParam != CTRL_STATE_RANGE_END || !m_pPlayer) return;
    // An end well before the clip's duration is a recording cut short: the
    // index promised more than the file holds. It goes as a damaged clip
    // does (string 105, out of the list, the next one plays), once.
    if (!m_bClipEndHandled && !m_pPlayer->IsAudioOnly() &&
        ClipEndedShort(int32_t(m_pPlayer->Info().duration), int32_t(wParam))) {
        m_bClipEndHandled = TRUE;
        NoteFailure();
        m_pPlayer->GetLastErrorText();  // posts the bad-file message
        return;
    }
    OnClipEnd();
}

void CQuorvelDlg::OnClipEnd() {
    if (m_bClipEndHandled) return;
    m_bClipEndHandled = TRUE;
    if (m_nAskedRecord >= 0) {
        PlayAskedRow();
        return;
    }
    if (!m_bPlayFromList) {
        SetPlayFace(IDB_PLAY);
        return;
    }
    // No row to go on from: the list was built anew (FOLDER, perhaps of a
    // folder without clips) while the clip played on. It ends closed, not
    // standing at its start: a clip the list no longer names must not play
    // again from the play button or Space.
    if (!m_pPlayList || m_pPlayList->GetSelectionMark() == -1 || m_pPlayList->GetItemCount() == 0) {
        StopClip();
        return;
    }
    PlayNext();
}

void CQuorvelDlg::OnPlayerEndOfStream() {
    if (!m_pPlayer) return;
    const bool played = m_pPlayer->GetPosition() != 0;
    if (!played) {
        // The moment the clip failed: whether its card is still there.
        NoteFailure();
        m_pPlayer->GetLastErrorText();  // posts the bad-file message
    }
    // Back to the start, as far as the engine takes it; a held key's steps
    // kept meanwhile go with it.
    m_pPlayer->SeekLatest(0);
    if (m_pSliderSeek) m_pSliderSeek->SetPos(0);
    // The range-end report is posted, this one is sent: when it comes first
    // the rewind has already taken the engine off the end, and the posted
    // report would no longer be taken. The end counts here too, but not
    // now: the engine's status thread waits in this message, and the next
    // clip's start stops the engine and waits for that very thread to end.
    if (played && m_pPlayer->GetState() != CTRL_STATE_CLOSED)
        PostMessage(WM_QUORVEL_CLIPEND, m_nClipSerial, 0);
}

WPARAM CQuorvelDlg::NewestQueued(UINT message, WPARAM wParam) {
    MSG msg;
    while (::PeekMessageA(&msg, m_hWnd, message, message, PM_REMOVE)) wParam = msg.wParam;
    return wParam;
}

void CQuorvelDlg::OnPlayerGpsReports(WPARAM index) {
    MSG msg;
    while (::PeekMessageA(&msg, m_hWnd, WM_PLAYER_GPS, WM_PLAYER_GPS, PM_REMOVE)) {
        if (msg.wParam != index) ShowGpsOnMap(index);
        index = msg.wParam;
    }
    OnPlayerGps(index);
}

bool CQuorvelDlg::DecodeGps(WPARAM index, GpsFix* fix) const {
    return m_pPlayer && index < m_pPlayer->Samples().Count() &&
           Gps_Decode(m_pPlayer->Samples().At(uint32_t(index)), fix);
}

void CQuorvelDlg::ShowGpsOnMap(WPARAM index) {
    GpsFix fix;
    if (int(index) != m_nMapGpsIndex && DecodeGps(index, &fix)) MoveMap(index, fix);
}

void CQuorvelDlg::MoveMap(WPARAM index, const GpsFix& fix) {
    m_nMapGpsIndex = int(index);
    if (m_bMapCreated) m_dlgMap.SetLatLng(fix.latitude, fix.longitude);
}

void CQuorvelDlg::OnPlayerGps(WPARAM index) {
    // Each picture reports the record it falls in; a record already shown
    // changes nothing. The map may stand on another record than the labels:
    // a burst's older records move it alone.
    if (int(index) == m_nShownGpsIndex && int(index) == m_nMapGpsIndex) return;
    GpsFix fix;
    if (!DecodeGps(index, &fix)) return;
    if (int(index) != m_nMapGpsIndex) MoveMap(index, fix);
    if (int(index) == m_nShownGpsIndex) return;
    m_nShownGpsIndex = int(index);
    ShowSpeed(fix.speedKmh);
    if (m_dlgDetail.m_pValueLat) m_dlgDetail.m_pValueLat->SetText(fix.latitudeText);
    if (m_dlgDetail.m_pValueLng) m_dlgDetail.m_pValueLng->SetText(fix.longitudeText);
}

void CQuorvelDlg::ShowNoRecorderData() {
    m_gLabels = GSensorLabels();
    m_nShownGpsIndex = -1;
    m_nMapGpsIndex = -1;
    if (m_pLabelDate) m_pLabelDate->SetText("");
    m_dlgDetail.ShowEmptyValues();
    ShowSpeed(0);
}

void CQuorvelDlg::ClearPicture() {
    m_bClearPicture = TRUE;
    // Painted now: the control's paint fills it with the colour its
    // WM_CTLCOLOR answer gives (OnCtlColor).
    if (CWnd* pVideo = GetDlgItem(IDC_VIDEO))
        ::RedrawWindow(pVideo->m_hWnd, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CQuorvelDlg::ClearGraph() {
    m_bGraphDirty = TRUE;
    const RECT graph = {kGraphX, kGraphY, kGraphX + GRAPH_WIDTH, kGraphY + GRAPH_HEIGHT};
    InvalidateRect(&graph, FALSE);
}

BOOL CQuorvelDlg::IsPictureCleared() const {
    return m_bClearPicture && !(m_pPlayer && m_pPlayer->HasDrawnPicture());
}

void CQuorvelDlg::ShowSpeed(float fSpeedKmh) {
    m_fSpeedKmh = fSpeedKmh;
    if (fSpeedKmh != m_fPaintedSpeedKmh) InvalidateRect(&kDialRect, FALSE);
}

void CQuorvelDlg::OnPlayerGSensor(WPARAM index) {
    if (!m_pPlayer || index >= m_pPlayer->Samples().Count()) return;
    GSensorLabels::Update u;
    if (!m_gLabels.Apply(m_pPlayer->Samples().At(uint32_t(index)), &u)) return;
    if (u.axesChanged) {
        CThemeStatic* labels[3] = {m_dlgDetail.m_pValueX, m_dlgDetail.m_pValueY,
                                   m_dlgDetail.m_pValueZ};
        for (int a = 0; a < 3; ++a)
            if (labels[a]) labels[a]->SetText(u.axisText[a]);
    }
    if (u.timeChanged && m_pLabelDate) m_pLabelDate->SetText(u.dateText);
}

// --- Painting ---------------------------------------------------------------------

void CQuorvelDlg::OnPaint() {
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        const int cxIcon = ::GetSystemMetrics(SM_CXICON), cyIcon = ::GetSystemMetrics(SM_CYICON);
        CRect rc;
        GetClientRect(&rc);
        dc.DrawIcon((rc.Width() - cxIcon + 1) / 2, (rc.Height() - cyIcon + 1) / 2, m_hIcon);
        return;
    }
    CPaintDC dc(this);
    EnsureBuffers(&dc);
    // Each instrument is composed only when the area to paint reaches it.
    const RECT graph = {kGraphX, kGraphY, kGraphX + GRAPH_WIDTH, kGraphY + GRAPH_HEIGHT};
    RECT both;
    if (::IntersectRect(&both, &dc.m_ps.rcPaint, &graph)) DrawGraph(&dc);
    if (::IntersectRect(&both, &dc.m_ps.rcPaint, &kDialRect)) DrawDial(&dc);
}

void CQuorvelDlg::EnsureBuffers(CDC* pDC) {
    if (!m_bFirstPaint) return;
    m_bFirstPaint = FALSE;
    m_dcGraphBack.CreateCompatibleDC(pDC);
    m_bmpGraphBack.LoadBitmap(IDB_GRAPH_BACK);
    m_hOldGraphBack = m_dcGraphBack.SelectObject(m_bmpGraphBack.GetSafeHandle());
    m_bmpGraph.CreateCompatibleBitmap(pDC, GRAPH_WIDTH, GRAPH_BUFFER_HEIGHT);
    m_dcGraph.CreateCompatibleDC(pDC);
    m_hOldGraph = m_dcGraph.SelectObject(m_bmpGraph.GetSafeHandle());
    // No clip is open yet at the first paint: the graph shows its back.
    m_bmpGraphWork.CreateCompatibleBitmap(pDC, GRAPH_WIDTH, GRAPH_BUFFER_HEIGHT);
    m_dcGraphWork.CreateCompatibleDC(pDC);
    m_hOldGraphWork = m_dcGraphWork.SelectObject(m_bmpGraphWork.GetSafeHandle());
    m_bmpDialFace.LoadBitmap(IDB_DIAL);
    m_bmpDial.CreateCompatibleBitmap(pDC, DIAL_SIZE, DIAL_SIZE);
    m_dcDial.CreateCompatibleDC(pDC);
    m_hOldDial = m_dcDial.SelectObject(m_bmpDial.GetSafeHandle());
    m_bGraphDirty = TRUE;
}

int CQuorvelDlg::CursorX() const {
    const bool open = m_pPlayer && m_pPlayer->GetState() != CTRL_STATE_CLOSED;
    const uint32_t duration = m_pPlayer ? uint32_t(m_pPlayer->Info().duration) : 0;
    return Graph_CursorX(open ? uint32_t(m_pPlayer->GetPosition()) : 0, duration);
}

void CQuorvelDlg::DrawGraph(CDC* pDC) {
    const uint32_t duration = m_pPlayer ? uint32_t(m_pPlayer->Info().duration) : 0;
    if (m_bGraphDirty) {
        m_dcGraph.BitBlt(0, 0, GRAPH_WIDTH, GRAPH_BUFFER_HEIGHT, &m_dcGraphBack, 0, 0, SRCCOPY);
        if (m_pPlayer && m_pPlayer->GetState() != CTRL_STATE_CLOSED) {
            const TextSampleTable& t = m_pPlayer->Samples();
            CPen* pens[3] = {&m_penX, &m_penY, &m_penZ};
            HGDIOBJ hOld = ::SelectObject(m_dcGraph.m_hDC, m_penX.GetSafeHandle());
            for (const GraphSegment& s : Graph_BuildCurves(t, t.Count(), duration)) {
                for (int a = 0; a < 3; ++a) {
                    ::SelectObject(m_dcGraph.m_hDC, pens[a]->GetSafeHandle());
                    m_dcGraph.MoveTo(s.from.x, s.from.y[a]);
                    m_dcGraph.LineTo(s.to.x, s.to.y[a]);
                }
            }
            ::SelectObject(m_dcGraph.m_hDC, hOld);
        }
        m_bGraphDirty = FALSE;
    }
    m_dcGraphWork.BitBlt(0, 0, GRAPH_WIDTH, GRAPH_BUFFER_HEIGHT, &m_dcGraph, 0, 0, SRCCOPY);
    const int x = CursorX();
    m_nPaintedCursorX = x;
    CPen white(PS_SOLID, 3, RGB(255, 255, 255));
    HGDIOBJ hOld = ::SelectObject(m_dcGraphWork.m_hDC, white.GetSafeHandle());
    m_dcGraphWork.MoveTo(x, 0);
    m_dcGraphWork.LineTo(x, GRAPH_HEIGHT);
    ::SelectObject(m_dcGraphWork.m_hDC, hOld);
    pDC->BitBlt(kGraphX, kGraphY, GRAPH_WIDTH, GRAPH_HEIGHT, &m_dcGraphWork, 0, 0, SRCCOPY);
}

void CQuorvelDlg::DrawDial(CDC* pDC) {
    {
        CDC face;
        face.CreateCompatibleDC(pDC);
        HGDIOBJ hOld = face.SelectObject(m_bmpDialFace.GetSafeHandle());
        m_dcDial.BitBlt(0, 0, DIAL_SIZE, DIAL_SIZE, &face, 0, 0, SRCCOPY);
        face.SelectObject(hOld);
    }
    char text[32];
    Dial_SpeedText(m_fSpeedKmh, text, sizeof text);
    m_dcDial.SetBkMode(TRANSPARENT);
    m_dcDial.SetTextColor(RGB(255, 255, 255));
    if (m_dlgDetail.m_pValueSpeed && m_strLastDialText != text) {
        m_dlgDetail.m_pValueSpeed->SetText(text);
        m_strLastDialText = text;
    }
    m_dcDial.ExtTextOut(DIAL_TEXT_X, DIAL_TEXT_Y, 0, nullptr, text, UINT(std::strlen(text)),
                        nullptr);
    m_fPaintedSpeedKmh = m_fSpeedKmh;
    const DialPoint tip = Dial_NeedleTip(m_fSpeedKmh);
    CPen red(PS_SOLID, 2, RGB(255, 0, 0));
    HGDIOBJ hOld = ::SelectObject(m_dcDial.m_hDC, red.GetSafeHandle());
    m_dcDial.MoveTo(DIAL_CENTER_X, DIAL_CENTER_Y);
    m_dcDial.LineTo(tip.x, tip.y);
    ::SelectObject(m_dcDial.m_hDC, hOld);
    pDC->BitBlt(kDialX, kDialY, DIAL_SIZE, DIAL_SIZE, &m_dcDial, 0, 0, SRCCOPY);
}
