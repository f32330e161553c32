// The main dialog's play list: building the records from the clip folder,
// filling and sorting the list, playing a row, advancing, and taking an
// unplayable clip out.
#include <vector>

#include "ThemeClass/controls/ThemeButton.h"
#include "ThemeClass/controls/ThemeSlider.h"
#include "ThemeClass/controls/ThemeStatic.h"
#include "ThemeClass/lists/ThemeListCtrl.h"
#include "app/QuorvelDlg.h"
#include "app/drive_query.h"
#include "app/player_ctrl.h"
#include "engine/player/player_trace.h"

namespace {

// The play list's matches through the class library's file finder, with
// the length and last-write time from the file's standard attributes.
class FileFindClips : public ClipFinder {
public:
    bool Find(const std::string& pattern, std::vector<ClipMatch>* out) override {
        CFileFind find;
        BOOL more = find.FindFile(pattern.c_str());
        if (!more) return false;
        while (more) {
            more = find.FindNextFile();
            ClipMatch m;
            m.name = std::string(find.GetFileName());
            m.path = std::string(find.GetFilePath());
            m.isDirectory = find.IsDirectory() != FALSE;
            WIN32_FILE_ATTRIBUTE_DATA attr;
            if (!m.isDirectory && !find.IsDots() &&
                ::GetFileAttributesExA(m.path.c_str(), GetFileExInfoStandard, &attr)) {
                m.length = (uint64_t(attr.nFileSizeHigh) << 32) | attr.nFileSizeLow;
                SYSTEMTIME st;
                if (::FileTimeToSystemTime(&attr.ftLastWriteTime, &st))
                    m.written = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
            }
            out->push_back(m);
        }
        return true;
    }
};

// Only "not found" is known to mean that something is gone from where it
// stood; every other failure says nothing of the kind.
PathState StateOfError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PATH_NOT_FOUND
                                                                          : PATH_FAILED;
}

// A clip's file, opened as the engine opens it: for reading, letting others
// read and write it (the recorder may still be writing it).
PathState ClipState(const std::string& path) {
    if (path.empty()) return PATH_FAILED;
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return StateOfError(::GetLastError());
    ::CloseHandle(h);
    return PATH_FILE;
}

PathState FolderState(const std::string& path) {
    if (path.empty()) return PATH_FAILED;
    const DWORD attr = ::GetFileAttributesA(path.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES) return StateOfError(::GetLastError());
    return (attr & FILE_ATTRIBUTE_DIRECTORY) ? PATH_FOLDER : PATH_FILE;
}

// What the volume of a root answers now.
VolumeId VolumeNow(const std::string& root) {
    VolumeId id;
    id.known = !root.empty() && VolumeSerialBounded(root, kDriveQueryBoundMs, &id.serial);
    return id;
}

// Asked at the moment a clip fails (or is about to be opened): whether its
// card is the one the list was built from, whether its file opens, and
// when it is "not found", whether its folder is still there.
ClipReach ReachOf(const std::string& path, const PlayListVolumes& volumes) {
    const std::string root = PlayList_VolumeRoot(path);
    const VolumeId built = volumes.Of(root);
    const bool sameCard = !built.known || PlayList_SameCard(built, VolumeNow(root));
    if (!sameCard) return CLIP_CARD_GONE;
    const PathState clip = ClipState(path);
    const PathState folder =
        clip == PATH_NOT_FOUND ? FolderState(PlayList_ClipFolder(path)) : PATH_FAILED;
    return PlayList_ClipReach(clip, folder, sameCard);
}

}  // namespace

int CQuorvelDlg::BuildPlayList() {
    FileFindClips finder;
    m_nEntryCount = PlayList_Build(m_szFolder, finder, &m_Entries);
    // The card is known from now on by what its volume answers now.
    m_volumes.Clear();
    NoteVolume(m_szFolder);
    FillPlayList();
    return m_nEntryCount;
}

void CQuorvelDlg::FillPlayList() {
    if (!m_pPlayList) return;
    // The records are built anew: a row asked for names none of them.
    m_nAskedRecord = -1;
    // One repaint for the whole fill and sort, not one per row.
    m_pPlayList->SendMessage(WM_SETREDRAW, FALSE, 0);
    m_pPlayList->DeleteAllItems();
    m_pPlayList->SetSortType(skin::kSortAscending);
    for (int i = 0; i < m_nEntryCount; ++i) {
        if (m_Entries[i].strPath.empty()) continue;
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = m_pPlayList->GetItemCount();
        item.pszText = const_cast<char*>(m_Entries[i].strDateText.c_str());
        item.cchTextMax = 20;
        item.lParam = i;
        m_pPlayList->InsertItem(&item);
        // A clip opened by hand lies on a volume of its own.
        NoteVolume(m_Entries[i].strPath);
    }
    // A left click inside the header of the date column, the list's only one.
    const CPoint dateHeaderPoint(78, 76);
    m_pPlayList->GetHeadCtrl().SortByColumn(MK_LBUTTON, dateHeaderPoint);
    m_pPlayList->SendMessage(WM_SETREDRAW, TRUE, 0);
    m_pPlayList->Invalidate();
}

int CQuorvelDlg::RecordOfRow(int nRow) const {
    if (!m_pPlayList || nRow < 0 || nRow >= m_pPlayList->GetItemCount()) return -1;
    const DWORD_PTR data = m_pPlayList->GetItemData(nRow);
    return data < DWORD_PTR(m_Entries.size()) ? int(data) : -1;
}

void CQuorvelDlg::PlayRow(int nRow) {
    const int record = RecordOfRow(nRow);
    if (record < 0) return;
    m_strPlayingPath = m_Entries[record].strPath;
    OpenAndPlay(m_Entries[record].strPath.c_str());
}

void CQuorvelDlg::OnDblclkPlayList(NMHDR*, LRESULT* pResult) {
    PlayerTrace_Mark("row double-clicked");
    m_bPlayFromList = TRUE;
    if (!m_pPlayer || !m_pPlayList) return;
    // Not while the engine is busy with the clip: the click is kept, not
    // lost, and the clip's next report plays the row.
    if (m_pPlayer->GetState() == CTRL_STATE_BUSY) {
        m_nAskedRecord = RecordOfRow(m_pPlayList->GetSelectionMark());
        return;
    }
    PlayChosenRow();
    if (pResult) *pResult = 0;
}

void CQuorvelDlg::PlayChosenRow() {
    m_nCurItem = m_pPlayList->GetSelectionMark();
    if (m_nCurItem == -1) return;
    PlayRow(m_nCurItem);
}

void CQuorvelDlg::PlayAskedRow() {
    const int record = m_nAskedRecord;
    m_nAskedRecord = -1;
    for (int row = 0; row < m_pPlayList->GetItemCount(); ++row) {
        if (RecordOfRow(row) != record) continue;
        // The row clicked, whatever was clicked or keyed in the list since.
        m_pPlayList->SetSelectionMark(row);
        m_pPlayList->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_nCurItem = row;
        PlayRow(row);
        return;
    }
}

void CQuorvelDlg::OpenAndPlay(CString strPath) {
    if (!m_pPlayer) return;
    m_pPlayer->Close();
    PlayerTrace_Mark("previous clip closed");
    // An end the closed clip reported during the close is not this clip's.
    ++m_nClipSerial;
    DropClosedClipReports();
    m_bClipEndHandled = FALSE;
    m_nAskedRecord = -1;
    m_bPlayHeldByThumb = FALSE;
    ShowNoRecorderData();
    ClearPicture();
    m_failedReach = CLIP_REACHABLE;
    switch (ReachOf(std::string(strPath), m_volumes)) {
        case CLIP_CARD_GONE:
            // Not damaged: the card is out. It is not opened, and the rows
            // after it are not tried one by one.
            OnClipFileGone();
            return;
        case CLIP_FILE_GONE:
            // The card is in and the file alone is gone: it goes as a clip the
            // engine cannot play does, through the same report, once the
            // window thread is free again.
            m_failedReach = CLIP_FILE_GONE;
            ShowStopped();
            PostMessage(WM_PLAYER_BADFILE, 0, 0);
            return;
        case CLIP_REACHABLE: break;
    }
    if (!m_pPlayer->Open(strPath, CTRL_OPEN_WAIT, CTRL_OPEN_NO_SPARE, CTRL_OPEN_AT_START,
                         CTRL_OPEN_POST_ONCE)) {
        ShowStopped();
        AfxMessageBox(IDS_OPEN_FAILED, MB_OK);
        return;
    }
    SetPlayFace(IDB_PAUSE);
    UpdateSpeedLabel();
    // The chosen speed goes to the engine at the first report that the clip
    // plays, as after a pause.
    m_bSpeedDue = TRUE;
    PlayerTrace_Mark("window thread free again");
}

void CQuorvelDlg::DropClosedClipReports() {
    // What the closed clip reported and was not handled yet is about it, not
    // about the clip that starts now. Its records name entries of its own
    // table, which the next clip's replaces: taken up late, they would show
    // that clip's data at the closed one's moment.
    MSG msg;
    while (::PeekMessageA(&msg, m_hWnd, WM_PLAYER_POSITION, WM_PLAYER_POSITION, PM_REMOVE)) {}
    while (::PeekMessageA(&msg, m_hWnd, WM_PLAYER_GPS, WM_PLAYER_GSENSOR, PM_REMOVE)) {}
}

void CQuorvelDlg::PlayNext() {
    if (!m_pPlayList) return;
    const int mark = m_pPlayList->GetSelectionMark();
    if (mark == -1) return;
    m_pPlayList->SetItemState(mark, 0, LVIS_SELECTED);
    m_nCurItem = PlayList_NextRow(m_nCurItem, m_pPlayList->GetItemCount());
    if (m_nCurItem < 0) return;
    m_pPlayList->SetSelectionMark(m_nCurItem);
    m_pPlayList->SetItemState(m_nCurItem, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
    m_pPlayList->SetFocus();
    m_pPlayList->EnsureVisible(m_nCurItem, TRUE);
    PlayRow(m_nCurItem);
}

void CQuorvelDlg::ShowStopped() {
    SetPlayFace(IDB_PLAY);
    if (m_pLabelTime && m_pPlayer) m_pLabelTime->SetText(m_pPlayer->GetTimeText());
    if (m_pSliderSeek) m_pSliderSeek->SetPos(0);
}

void CQuorvelDlg::StopClip() {
    if (m_pPlayer && m_pPlayer->GetState() != CTRL_STATE_CLOSED) m_pPlayer->Close();
    ++m_nClipSerial;
    DropClosedClipReports();
    m_bClipEndHandled = TRUE;
    m_nAskedRecord = -1;
    m_strPlayingPath.clear();
    ShowStopped();
    // Nothing of the closed clip stays: its picture, its records, its curves.
    ShowNoRecorderData();
    ClearPicture();
    ClearGraph();
}

void CQuorvelDlg::OnClipFileGone() {
    // Stopped before the message: nothing of the clip may move the list on
    // while the box stands.
    StopClip();
    AfxMessageBox(IDS_OPEN_FAILED, MB_OK);
}

void CQuorvelDlg::NoteFailure() {
    m_failedReach =
        m_strPlayingPath.empty() ? CLIP_REACHABLE : ReachOf(m_strPlayingPath, m_volumes);
}

void CQuorvelDlg::NoteVolume(const std::string& path) {
    const std::string root = PlayList_VolumeRoot(path);
    if (!root.empty() && !m_volumes.Has(root)) m_volumes.Note(root, VolumeNow(root));
}

void CQuorvelDlg::OnPlayerBadFile() {
    // What plays after a failure is the failure's to say; a row asked for
    // meanwhile is not opened from under its message box.
    m_nAskedRecord = -1;
    // The card went away under the clip (pulled while it opened or played,
    // its share dropped, another card put in), as it stood when the failure
    // came, not now: the clip is not damaged, and neither it nor the rows
    // after it leave the list.
    if (m_failedReach == CLIP_CARD_GONE) {
        m_failedReach = CLIP_REACHABLE;
        OnClipFileGone();
        return;
    }
    // The row that goes is the one showing the failing clip's record, found
    // by its item data: the list may have been rebuilt or re-sorted since
    // the clip started, so neither the current row nor row 0 names it.
    int record = -1;
    for (int i = 0; i < m_nEntryCount && !m_strPlayingPath.empty(); ++i)
        if (m_Entries[i].strPath == m_strPlayingPath) {
            record = i;
            break;
        }
    std::vector<int> rows;
    if (m_pPlayList)
        for (int i = 0; i < m_pPlayList->GetItemCount(); ++i) rows.push_back(RecordOfRow(i));
    const PlayListRemoval plan = PlayList_PlanRemoval(rows, record, m_nCurItem);
    auto removeRow = [&] {
        if (record >= 0) m_Entries[record].strPath.clear();
        if (plan.row >= 0) m_pPlayList->DeleteItem(plan.row);
        m_strPlayingPath.clear();
    };
    if (m_bPlayFromList) {
        AfxMessageBox(IDS_DAMAGED_FILE);
        removeRow();
        m_nCurItem = plan.curItemAfter;
        if (!m_pPlayList || m_pPlayList->GetItemCount() == 0) {
            // Nothing is left to play.
            StopClip();
            return;
        }
        // The next step starts from the row before the removed one; the
        // mark must name a row for it to go on.
        m_pPlayList->SetSelectionMark(m_nCurItem >= 0 ? m_nCurItem : 0);
        PlayNext();
    } else {
        SetPlayFace(IDB_PLAY);
        AfxMessageBox(IDS_DAMAGED_FILE);
        if (m_pPlayer) m_pPlayer->Close();
        removeRow();
    }
}

void CQuorvelDlg::OnCardFormatting(char cDrive) {
    // Whichever drive the list reads (a clip opened by hand).
    if (m_pPlayer && m_pPlayer->GetState() != CTRL_STATE_CLOSED &&
        PlayList_OnDrive(m_strPlayingPath, cDrive))
        StopClip();
}

void CQuorvelDlg::OnCardFormatted(char cDrive) {
    // A clip of the card stopped before the format; one opened since (or
    // by a caller that formatted without telling) was erased with it.
    OnCardFormatting(cDrive);
    if (PlayList_OnDrive(m_szFolder, cDrive)) {
        BuildPlayList();
        m_nCurItem = -1;
        return;
    }
    // The list reads another drive: the rows of the erased card go (the
    // one row of a clip opened by hand).
    bool erased = false;
    for (int i = 0; i < m_nEntryCount; ++i)
        if (PlayList_OnDrive(m_Entries[i].strPath, cDrive)) {
            m_Entries[i].strPath.clear();
            erased = true;
        }
    if (!erased) return;
    FillPlayList();
    m_nCurItem = -1;
}

void CQuorvelDlg::ChooseFolder(LPCTSTR lpszFolder) {
    lstrcpynA(m_szFolder, lpszFolder ? lpszFolder : "", sizeof m_szFolder);
    BuildPlayList();
    m_nCurItem = -1;
}
