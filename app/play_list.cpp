/*
 * Holds the play list's rules apart from any window. PlayList_Build runs three searches through
 * the ClipFinder it is given and fills each record from PlayList_SearchPattern, PlayList_PassKind
 * and PlayList_DateText. Row stepping and removal work on row indices alone. PlayListVolumes,
 * PlayList_SameCard and PlayList_ClipReach turn what a volume and a path answered into a verdict
 * on a failed clip.
 */
#include "app/play_list.h"

#include <cstdio>

#include "engine/platform/calendar.h"

namespace {

// A month outside 1 to 12 (a damaged name) counts 31 days, so that only a
// day past any month's end carries over.
int DaysInMonth(int year, int month) {
    const int days = Calendar_DaysInMonth(year, month);
    return days ? days : 31;
}

const char* const kPassFolder[PLAYLIST_PASSES] = {"", "INFINITE\\", "EVENT\\"};
const char* const kPassMask[PLAYLIST_PASSES] = {"*.mp4", "INFI*.mp4", "EVT*.mp4"};

}  // namespace

std::string PlayList_DateText(const ClipTime& utc) {
    ClipTime t = utc;
    t.hour += PLAYLIST_DATE_OFFSET_HOURS;
    // The shift is under a day, so at most one day carries over: 20:00 on the last day of a 30-day
    // month becomes 05:00 on the 1st of the next.
    if (t.hour >= 24) {
        t.hour -= 24;
        t.day += 1;
        if (t.day > DaysInMonth(t.year, t.month)) {
            t.day = 1;
            t.month += 1;
            if (t.month > 12) {
                t.month = 1;
                t.year += 1;
            }
        }
    }
    if (t.year >= PLAYLIST_DATE_YEAR_LIMIT) t.year = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d - %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

std::string PlayList_DefaultFolder(const std::string& appFolder) {
    std::string s;
    if (!appFolder.empty()) s += appFolder[0];
    return s + ":\\RIVAVEZU";
}

std::string PlayList_SearchPattern(const std::string& folder, int pass) {
    // Passes 1 and 2 add no second backslash to a folder that already ends in one; "C:\clips" with
    // pass 1 gives "C:\clips\INFINITE\INFI*.mp4".
    if (pass < 0 || pass >= PLAYLIST_PASSES) return std::string();
    std::string s = folder;
    const bool root = !s.empty() && s.back() == '\\';
    if (pass == 0 || !root) s += '\\';
    s += kPassFolder[pass];
    s += kPassMask[pass];
    return s;
}

int32_t PlayList_PassKind(int pass) { return pass == 0 ? 0 : 1; }

int PlayList_Build(const std::string& folder, ClipFinder& finder,
                   std::vector<PlayListEntry>* records) {
    int n = 0;
    if (!records) return 0;
    for (int pass = 0; pass < PLAYLIST_PASSES; ++pass) {
        std::vector<ClipMatch> matches;
        if (!finder.Find(PlayList_SearchPattern(folder, pass), &matches)) continue;
        for (const ClipMatch& m : matches) {
            if (m.name == "." || m.name == "..") continue;
            if (m.length <= uint64_t(PLAYLIST_MIN_LENGTH)) continue;
            // The records grow only when full, to twice plus one: 0 goes to 1, then 3, then 7, and
            // 2048 goes to 4097.
            if (size_t(n) == records->size()) records->resize(records->size() * 2 + 1);
            PlayListEntry& e = (*records)[size_t(n++)];
            e.strPath = m.path;
            e.nKind = PlayList_PassKind(pass);
            e.strDateText = PlayList_DateText(m.written);
        }
    }
    return n;
}

int PlayList_NextRow(int row, int rows) {
    if (rows <= 0) return -1;
    const int next = row + 1;
    // Past the last row, or below -1, the next row is 0: with 5 rows, row 4 gives 0.
    return next >= rows || next < 0 ? 0 : next;
}

PlayListRemoval PlayList_PlanRemoval(const std::vector<int>& rowRecords, int record, int curItem) {
    // Row i - 1 becomes current so that PlayList_NextRow lands on the row that slides into i: a
    // record at row 3 gives {3, 2}, and one at row 0 gives {0, -1}, whose next row is 0.
    if (record >= 0)
        for (size_t i = 0; i < rowRecords.size(); ++i)
            if (rowRecords[i] == record) return {int(i), int(i) - 1};
    return {-1, curItem};
}

bool PlayList_OnDrive(const std::string& path, char drive) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    const char d = upper(drive);
    return path.size() >= 2 && path[1] == ':' && d >= 'A' && d <= 'Z' && upper(path[0]) == d;
}

std::string PlayList_ClipFolder(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) return std::string();
    // "R:\clip.mp4" lies in "R:\"; "R:" alone would name the drive's
    // current folder.
    const bool root = slash == 2 && path[1] == ':';
    return path.substr(0, root ? slash + 1 : slash);
}

std::string PlayList_VolumeRoot(const std::string& path) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    if (path.size() >= 2 && path[1] == ':' && upper(path[0]) >= 'A' && upper(path[0]) <= 'Z')
        return std::string(1, upper(path[0])) + ":\\";
    if (path.compare(0, 2, "\\\\") != 0) return std::string();
    // "\\server\share\": the server and the share both named.
    const size_t server = path.find('\\', 2);
    if (server == std::string::npos || server == 2) return std::string();
    const size_t share = path.find('\\', server + 1);
    // With no backslash after the share, substr takes the rest of the path, so "\\srv\clips" gives
    // the same root as "\\srv\clips\a.mp4".
    const std::string root = path.substr(0, share);
    if (root.size() == server + 1) return std::string();
    std::string key;
    // The whole root is upper-cased, so roots that differ only in case match in PlayListVolumes,
    // whose lookups compare exact text.
    for (char c : root) key += upper(c);
    return key + '\\';
}

bool PlayListVolumes::Has(const std::string& root) const {
    for (const auto& v : m_volumes)
        if (v.first == root) return true;
    return false;
}

void PlayListVolumes::Note(const std::string& root, VolumeId id) {
    if (!Has(root)) m_volumes.emplace_back(root, id);
}

VolumeId PlayListVolumes::Of(const std::string& root) const {
    for (const auto& v : m_volumes)
        if (v.first == root) return v.second;
    return VolumeId();
}

bool PlayList_SameCard(VolumeId built, VolumeId now) {
    // Built {known, 5} against a now that did not answer gives false: a card that answered once
    // and now gives nothing counts as another card.
    return !built.known || (now.known && now.serial == built.serial);
}

ClipReach PlayList_ClipReach(PathState clip, PathState folder, bool sameCard) {
    if (!sameCard) return CLIP_CARD_GONE;
    if (clip == PATH_FILE) return CLIP_REACHABLE;
    if (clip == PATH_NOT_FOUND && folder == PATH_FOLDER) return CLIP_FILE_GONE;
    return CLIP_CARD_GONE;
}
