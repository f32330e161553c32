// The play list's rules: which files of a clip folder become clips, the
// recording-date text of a clip, and the bookkeeping between list rows and
// clip records (rows are sorted, so a row names its record by item data).
// Folders are read through a small interface, so the rules run natively.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum : int {
    PLAYLIST_RECORDS = 2048,     // records the main dialog holds at the least
    PLAYLIST_MIN_LENGTH = 1024,  // a listed clip is longer than this
    PLAYLIST_PASSES = 3,
    PLAYLIST_DATE_YEAR_LIMIT = 2050,  // from this year on the year shows as 0
    PLAYLIST_DATE_OFFSET_HOURS = 9,
};

// One clip of the play list.
struct PlayListEntry {
    std::string strPath;  // empty: removed as unplayable
    std::string strDateText;
    std::string strExtra;  // stays empty
    int32_t nKind = 0;     // 0 the folder itself, 1 its INFINITE or EVENT folder
};

// A calendar time as the file system reports it (UTC).
struct ClipTime {
    int year, month, day, hour, minute, second;
};

// The last-write time shifted by a fixed 9 hours, whatever the machine's
// zone: "YYYY/MM/DD - hh:mm:ss", the year 0 from 2050 on.
std::string PlayList_DateText(const ClipTime& utc);

// The clip folder a program started from appFolder looks at: the first
// character of that folder as a drive, then ":\RIVAVEZU".
std::string PlayList_DefaultFolder(const std::string& appFolder);

// The search pattern of pass 0 (the folder's "*.mp4"), 1 ("INFINITE\INFI*.mp4")
// or 2 ("EVENT\EVT*.mp4"); a drive root keeps its one backslash.
std::string PlayList_SearchPattern(const std::string& folder, int pass);
// The record kind of a pass.
int32_t PlayList_PassKind(int pass);

// One match of a search.
struct ClipMatch {
    std::string name;  // as the file system returns it
    std::string path;  // full path
    bool isDirectory = false;
    uint64_t length = 0;
    ClipTime written = {};
};

class ClipFinder {
public:
    virtual ~ClipFinder() = default;
    // The matches of a pattern in the order the file system returns them;
    // false when nothing can be searched.
    virtual bool Find(const std::string& pattern, std::vector<ClipMatch>* out) = 0;
};

// Fills records from index 0 with the clips of a folder, three passes in
// order, growing the records to hold every clip (they never shrink: those
// past the count keep what they held); returns the number filled.
int PlayList_Build(const std::string& folder, ClipFinder& finder,
                   std::vector<PlayListEntry>* records);

// The row after `row` among `rows`, the first after the last; -1 when the
// list is empty.
int PlayList_NextRow(int row, int rows);

// Which row leaves the list when the clip of record `record` proves
// unplayable, and the current row afterwards, so that the next step plays
// the clip that took its place. rowRecords[i] is row i's record. When the
// record has no row, nothing is removed (row -1) and the current row stays.
struct PlayListRemoval {
    int row;
    int curItemAfter;
};
PlayListRemoval PlayList_PlanRemoval(const std::vector<int>& rowRecords, int record, int curItem);

// True when the path lies on the drive of that letter ("R:\..." for 'r' or
// 'R'); a path without a drive letter lies on none.
bool PlayList_OnDrive(const std::string& path, char drive);

// The folder that holds a clip: its path up to the last backslash, the
// drive root keeping its own ("R:\"); empty for a bare name.
std::string PlayList_ClipFolder(const std::string& path);

// What the file system answers for a path.
enum PathState {
    PATH_FILE,       // a file stands there and opens
    PATH_FOLDER,     // a folder stands there
    PATH_NOT_FOUND,  // "not found", for the file or a folder on its way
    PATH_FAILED,     // any other failure: no drive, not ready, a network
                     // share gone, refused, timed out, ...
};

// The root of the volume a path lies on: "R:\" for a drive (the letter in
// upper case), "\\server\share\" for a network share; empty for a path
// that names neither.
std::string PlayList_VolumeRoot(const std::string& path);

// What a volume answered when asked for its serial number.
struct VolumeId {
    bool known = false;  // it answered
    uint32_t serial = 0;
};

// The volumes the clips of the list lie on, each with what it answered
// when the list was built: a card is told from another put in under the
// same drive letter by that serial.
class PlayListVolumes {
public:
    void Clear() { m_volumes.clear(); }
    bool Has(const std::string& root) const;
    // Keeps the first answer of each root.
    void Note(const std::string& root, VolumeId id);
    // The volume as noted; one never noted is not known.
    VolumeId Of(const std::string& root) const;

private:
    std::vector<std::pair<std::string, VolumeId>> m_volumes;
};

// Whether the card that answers now is the one the list was built from: a
// volume that answered then must answer the same serial now; one that did
// not answer then cannot be told, and counts as the same.
bool PlayList_SameCard(VolumeId built, VolumeId now);

// Where a clip stands at the moment it failed to open or to play on, from
// what its path, its folder and its card answered then: its card in place
// (the engine judges the clip), only the file gone (deleted by a person, or
// overwritten by the recorder's loop), or the card out of reach.
enum ClipReach {
    CLIP_REACHABLE,
    CLIP_FILE_GONE,
    CLIP_CARD_GONE,
};
// Only a file that opens leaves the verdict to the engine, and only "not
// found" from a folder that is there, on the same card, means the file
// alone is gone; every other answer (a drive or share out of reach, a
// refusal, another card) counts as the card out of reach: nothing is
// removed on an answer not known to mean "deleted".
ClipReach PlayList_ClipReach(PathState clip, PathState folder, bool sameCard);
