// The recorder's card files: settings loaded over the defaults and written
// in their order with the folder made on the way, the clock text and its
// field ranges, the drive list, and the format's target and report rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/recorder_settings.h"

using namespace recorder;

namespace {

// A card in memory: files by path, folders that exist, paths that refuse
// to open, and what was asked of it in order.
class MemoryCard : public CardFiles {
public:
    // Whole file contents by path; a path listed here is what ReadByte treats as an existing file
    // and what Write overwrites.
    std::map<std::string, std::string> files;
    // Folders that exist. Write fails unless the folder of its path is here, and an "md " command
    // adds one.
    std::set<std::string> folders;
    std::set<std::string> refuse;  // paths whose open fails whatever the folder
    // Every ReadByte, Write and command in call order, as "read <path>", "write <path>" or the raw
    // command text; tests compare whole sequences against it.
    std::vector<std::string> calls;

    // Everything before the last backslash: "T:\\setting\\setframe.dat" gives "T:\\setting". With
    // no backslash, rfind gives npos and substr keeps the whole path.
    static std::string FolderOf(const std::string& path) {
        return path.substr(0, path.rfind('\\'));
    }
    // The call is logged before any check, so failed reads also show up in calls.
    bool ReadByte(const std::string& path, int* byte) override {
        calls.push_back("read " + path);
        auto it = files.find(path);
        // Past this check the read counts as a success. The first byte comes back as 0 to 255
        // through the unsigned char cast, or as -1 for an empty file, so an empty file reads as an
        // out-of-range byte rather than as a failure.
        if (it == files.end() || refuse.count(path)) return false;
        *byte = it->second.empty() ? -1 : static_cast<unsigned char>(it->second[0]);
        return true;
    }
    // Fails with cause 3 when the path is refused or its folder is absent; the folder rule is what
    // drives the code under test to issue "md".
    bool Write(const std::string& path, const void* data, size_t size, int* cause) override {
        calls.push_back("write " + path);
        if (refuse.count(path) || !folders.count(FolderOf(path))) {
            *cause = 3;
            return false;
        }
        // assign replaces the contents and stores exactly size bytes with no terminator, so the
        // one-byte and 19-byte size checks see only what was written.
        files[path].assign(static_cast<const char*>(data), size);
        return true;
    }
    // Nothing runs for real. Only a command starting with "md " has an effect: the rest of its
    // text becomes an existing folder.
    void RunCommand(const std::string& command) override {
        calls.push_back(command);
        if (command.compare(0, 3, "md ") == 0) folders.insert(command.substr(3));
    }
    // Makes the drive's setting folder and stores content at the setting path, so the file is
    // readable and later writes into that folder succeed.
    void Put(const std::string& name, std::string content, char letter = 'R') {
        folders.insert(SettingFolder(letter));
        files[SettingPath(letter, name.c_str())] = std::move(content);
    }
};

// The argument order is quality, sensitivity, sound, frame, which is not the order the files are
// read or written in. Make(3, 2, 2, 3) is the defaults.
Settings Make(int quality, int sensitivity, int sound, int frame) {
    Settings s;
    s.quality = static_cast<signed char>(quality);
    s.sensitivity = static_cast<signed char>(sensitivity);
    s.sound = static_cast<signed char>(sound);
    s.frame = static_cast<signed char>(frame);
    return s;
}

}  // namespace

// Each case puts some of the four setting files on drive R, loads them over a default Settings and
// checks both the count LoadSettings returns and all four values, so a wrong count and a wrong
// value are caught apart.
TEST(RecorderSettings, LoadOverDefaults) {
    const char* const kFrame = "setframe.dat";
    const char* const kSound = "setsound.dat";
    const char* const kQuality = "setquality.dat";
    const char* const kSens = "setsensitivity.dat";
    const struct {
        const char* name;
        std::vector<std::pair<const char*, std::string>> card;
        Settings want;
        // The count LoadSettings must return: files it could open, not values it accepted. The
        // "zero, four, 0xFF, empty" case expects 4 although every value stays at its default.
        int read;
    } cases[] = {
        {"all four",
         {{kFrame, "\1"}, {kSound, "\3"}, {kQuality, "\1"}, {kSens, "\3"}},
         Make(1, 3, 3, 1),
         4},
        {"no files at all: defaults", {}, Make(3, 2, 2, 3), 0},
        // Each file is read on its own: a missing one keeps its default,
        // and the ones after it in the reading order are still read.
        {"sound missing: only it defaults",
         {{kFrame, "\1"}, {kQuality, "\1"}, {kSens, "\1"}},
         Make(1, 1, 2, 1),
         3},
        {"sensitivity missing",
         {{kFrame, "\2"}, {kSound, "\1"}, {kQuality, "\2"}},
         Make(2, 2, 1, 2),
         3},
        {"frame missing: the three others read",
         {{kSound, "\1"}, {kQuality, "\1"}, {kSens, "\1"}},
         Make(1, 1, 1, 3),
         3},
        {"only the last one there", {{kSens, "\3"}}, Make(3, 3, 2, 3), 1},
        // Bytes outside 1 to 3 keep the default, as does an empty file.
        {"zero, four, 0xFF, empty",
         {{kFrame, std::string(1, '\0')}, {kSound, "\4"}, {kQuality, "\xFF"}, {kSens, ""}},
         Make(3, 2, 2, 3),
         4},
        {"digits are not values",
         {{kFrame, "1"}, {kSound, "2"}, {kQuality, "3"}, {kSens, "\1"}},
         Make(3, 1, 2, 3),
         4},
        {"only the first byte counts",
         {{kFrame, "\1\3"}, {kSound, "\3\1"}, {kQuality, "\2\2"}, {kSens, "\1"}},
         Make(2, 1, 3, 1),
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryCard card;
        // Put also makes R's setting folder, so a case with an empty card list has no folder at
        // all.
        for (const auto& f : c.card) card.Put(f.first, f.second);
        // A default-constructed Settings holds quality 3, sensitivity 2, sound 2 and frame 3,
        // which is why the missing-file cases expect those numbers.
        Settings s;  // the defaults
        EXPECT_EQ(c.read, LoadSettings(card, 'R', &s));
        EXPECT_EQ(c.want.quality, s.quality);
        EXPECT_EQ(c.want.sensitivity, s.sensitivity);
        EXPECT_EQ(c.want.sound, s.sound);
        EXPECT_EQ(c.want.frame, s.frame);
    }
}

// What the settings dialog does with a card: load over the defaults, change
// one value, save all four. A file the card lacks, or one that cannot be
// opened, must not make the save rewrite the values the other files held.
TEST(RecorderSettings, OneChangeKeepsWhatTheOtherFilesHeld) {
    // Each case removes or blocks one file during the load, changes a different value, saves, and
    // checks every file's byte.
    const struct {
        const char* name;
        const char* missing;  // a file the card does not have
        const char* refused;  // a file there that cannot be opened
        SettingFile changed;
        signed char to;
    } cases[] = {
        {"no frame file, sound changed", "setframe.dat", nullptr, FILE_SOUND, 3},
        {"no sound file, frame changed", "setsound.dat", nullptr, FILE_FRAME, 2},
        {"no quality file, sensitivity changed", "setquality.dat", nullptr, FILE_SENSITIVITY, 3},
        {"frame file unreadable, quality changed", nullptr, "setframe.dat", FILE_QUALITY, 2},
    };
    // The card's values, none of them a default.
    const std::map<SettingFile, char> held = {
        {FILE_FRAME, 1}, {FILE_SOUND, 1}, {FILE_QUALITY, 1}, {FILE_SENSITIVITY, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryCard card;
        for (const auto& h : held) {
            const char* name = SettingFileName(h.first);
            if (c.missing && std::string(name) == c.missing) continue;
            card.Put(name, std::string(1, h.second));
        }
        // The refused file exists with its held byte but cannot be opened during the load, so the
        // load must keep that file's default.
        if (c.refused) card.refuse.insert(SettingPath('R', c.refused));
        Settings s;
        LoadSettings(card, 'R', &s);
        // SettingOf returns a reference into s, so this assignment changes the loaded settings in
        // place.
        SettingOf(s, c.changed) = c.to;
        // Clearing the refusals lets the save write every file, so the test judges only what the
        // load left in s.
        card.refuse.clear();
        // ASSERT stops the case here because the checks below read files the save must have
        // written.
        ASSERT_EQ(0, SaveSettings(card, 'R', s));
        for (const auto& h : held) {
            const char* name = SettingFileName(h.first);
            SCOPED_TRACE(name);
            // operator[] inserts an empty string for a file that was never written, which the size
            // check then reports.
            const std::string& written = card.files[SettingPath('R', name)];
            ASSERT_EQ(1u, written.size());
            // A lost file is one the load never saw: its saved byte must be the default, not the
            // byte that was on the card.
            const bool lost = (c.missing && std::string(name) == c.missing) ||
                              (c.refused && std::string(name) == c.refused);
            Settings defaults;
            // The changed value wins over everything. In "no sound file, frame changed" the bytes
            // are frame 2, sound 2 (its default), quality 1 and sensitivity 3.
            const char want = h.first == c.changed ? c.to
                              : lost               ? SettingOf(defaults, h.first)
                                                   : h.second;
            EXPECT_EQ(want, written[0]);
        }
    }
}

// SettingFromByte keeps the current value (here 2) for any byte outside 1 to 3. RadioOfSetting
// maps 1, 2 and 3 to radio 2, 1 and 0 in reverse order, and anything else to -1.
TEST(RecorderSettings, ByteAndRadioMapping) {
    const struct {
        int byte;
        signed char want;  // over a current value of 2
        int radio;         // of the byte taken as a value
    } cases[] = {
        {1, 1, 2},  {2, 2, 1},   {3, 3, 0},    {0, 2, -1},
        {4, 2, -1}, {-1, 2, -1}, {255, 2, -1}, {-127, 2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte);
        // For 255 or -127 the result is the current 2, not the byte narrowed to signed char.
        EXPECT_EQ(c.want, SettingFromByte(c.byte, 2));
        EXPECT_EQ(c.radio, RadioOfSetting(c.byte));
    }
}

// Each case saves the same values to drive S and checks the result code, which files hold one byte
// and whether "md S:\\setting" was issued.
TEST(RecorderSettings, SaveWritesFourOneByteFiles) {
    const struct {
        const char* name;
        bool folder;                       // the card has its "setting" folder
        std::string refuse;                // a file whose open fails
        std::vector<std::string> written;  // files that end with the new byte
        int result;
        // Whether an "md S:\\setting" command shows up in calls.
        bool madeFolder;
    } cases[] = {
        {"folder there",
         true,
         "",
         {"setframe.dat", "setsound.dat", "setquality.dat", "setsensitivity.dat"},
         0,
         false},
        {"folder made by the command",
         false,
         "",
         {"setframe.dat", "setsound.dat", "setquality.dat", "setsensitivity.dat"},
         0,
         true},
        {"quality refused: the ones before it stay written",
         true,
         "setquality.dat",
         {"setframe.dat", "setsound.dat"},
         -1,
         false},
        {"frame refused even after md: nothing written", true, "setframe.dat", {}, -1, true},
    };
    // quality 1, sensitivity 3, sound 2 and frame 1, matching the bytes in want below.
    const Settings values = Make(1, 3, 2, 1);
    const std::map<std::string, char> want = {
        {"setframe.dat", 1}, {"setsound.dat", 2}, {"setquality.dat", 1}, {"setsensitivity.dat", 3}};
    // In the "frame refused" case the first write fails, md runs, the retry fails too, and the
    // save stops with -1 before writing anything.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryCard card;
        if (c.folder) card.folders.insert("S:\\setting");
        if (!c.refuse.empty()) card.refuse.insert(SettingPath('S', c.refuse.c_str()));
        EXPECT_EQ(c.result, SaveSettings(card, 'S', values));
        // The file count must match exactly, so a file written after a refused one would fail the
        // case.
        EXPECT_EQ(c.written.size(), card.files.size());
        for (const std::string& name : c.written) {
            const auto it = card.files.find(SettingPath('S', name.c_str()));
            ASSERT_NE(it, card.files.end()) << name;
            EXPECT_EQ(std::string(1, want.at(name)), it->second) << name;
        }
        const bool ranMd =
            std::find(card.calls.begin(), card.calls.end(), "md S:\\setting") != card.calls.end();
        EXPECT_EQ(c.madeFolder, ranMd);
    }
}

// The first write finds no folder, so the save issues md and retries frame before going on. No
// read appears in the expected calls, so the save reads nothing from the card.
TEST(RecorderSettings, SaveOrderAndDriveGuard) {
    MemoryCard card;
    EXPECT_EQ(0, SaveSettings(card, 'T', Settings()));
    // The write order is frame, sound, quality, sensitivity; the retry repeats only the frame
    // write.
    const std::vector<std::string> want = {
        "write T:\\setting\\setframe.dat",   "md T:\\setting",
        "write T:\\setting\\setframe.dat",   "write T:\\setting\\setsound.dat",
        "write T:\\setting\\setquality.dat", "write T:\\setting\\setsensitivity.dat"};
    EXPECT_EQ(want, card.calls);
    // The defaults a format leaves: quality 3, sensitivity 2, sound 2, frame 3.
    EXPECT_EQ("\3", card.files["T:\\setting\\setquality.dat"]);
    EXPECT_EQ("\2", card.files["T:\\setting\\setsensitivity.dat"]);
    EXPECT_EQ("\2", card.files["T:\\setting\\setsound.dat"]);
    EXPECT_EQ("\3", card.files["T:\\setting\\setframe.dat"]);

    // No drive selected: the letter read for index -1 is no letter at all.
    for (char bad : {'\0', '\xFF', '1', ':'}) {
        // A fresh card for each bad letter, so the empty-calls checks see only that letter's
        // attempts.
        MemoryCard none;
        // A letter that is not a drive letter must give -1 before any card call, not even a write
        // attempt.
        EXPECT_EQ(-1, SaveSettings(none, bad, Settings())) << int(bad);
        EXPECT_TRUE(none.calls.empty()) << int(bad);
        Settings s = Make(1, 1, 1, 1);
        // LoadSettings reports 0 files read and touches the card no more than the save did.
        EXPECT_EQ(0, LoadSettings(none, bad, &s));
        EXPECT_TRUE(none.calls.empty());
    }
}

// ClockFieldValue takes the leading integer of the text and ignores what follows: leading spaces
// and a sign are accepted, text with no digits gives 0, and values past int clamp to INT_MAX or
// INT_MIN. "09시" gives 9.
TEST(RecorderClock, FieldValues) {
    const struct {
        const char* text;
        int want;
    } cases[] = {
        {"2010년", 2010},
        {"5월", 5},
        {"09시", 9},
        {"0초", 0},
        {"년", 0},
        {"", 0},
        {"  12", 12},
        {"-3", -3},
        {"+7분", 7},
        {"99999999999999", 2147483647},
        {"-99999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, ClockFieldValue(c.text)) << c.text;
    // A null text gives 0, the same as empty text.
    EXPECT_EQ(0, ClockFieldValue(nullptr));
}

// The clock takes years 2000 to 2050, months 1 to 12, days up to the month's length, hours 0 to
// 23, and minutes and seconds 0 to 59.
TEST(RecorderClock, Ranges) {
    const struct {
        const char* name;
        ClockFields f;
        bool valid;
    } cases[] = {
        {"1 May 2010", {2010, 5, 1, 9, 5, 0}, true},
        {"lowest", {2000, 1, 1, 0, 0, 0}, true},
        {"highest", {2050, 12, 31, 23, 59, 59}, true},
        {"29 February 2028", {2028, 2, 29, 23, 59, 0}, true},
        {"29 February 2000", {2000, 2, 29, 0, 0, 0}, true},
        {"28 February 2026", {2026, 2, 28, 0, 0, 0}, true},
        {"31 January", {2026, 1, 31, 0, 0, 0}, true},
        {"30 April", {2026, 4, 30, 0, 0, 0}, true},
        {"31 February", {2026, 2, 31, 0, 0, 0}, false},
        {"30 February", {2028, 2, 30, 0, 0, 0}, false},
        {"29 February 2026", {2026, 2, 29, 0, 0, 0}, false},
        {"29 February 2027", {2027, 2, 29, 0, 0, 0}, false},
        {"31 April", {2010, 4, 31, 0, 0, 0}, false},
        {"31 June", {2010, 6, 31, 0, 0, 0}, false},
        {"31 September", {2010, 9, 31, 0, 0, 0}, false},
        {"31 November", {2010, 11, 31, 0, 0, 0}, false},
        {"1999", {1999, 5, 1, 0, 0, 0}, false},
        {"2051", {2051, 5, 1, 0, 0, 0}, false},
        {"month 0", {2010, 0, 1, 0, 0, 0}, false},
        {"month 13", {2010, 13, 1, 0, 0, 0}, false},
        {"day 0", {2010, 5, 0, 0, 0, 0}, false},
        {"day 32", {2010, 5, 32, 0, 0, 0}, false},
        {"hour 24", {2010, 5, 1, 24, 0, 0}, false},
        {"hour -1", {2010, 5, 1, -1, 0, 0}, false},
        {"minute 60", {2010, 5, 1, 0, 60, 0}, false},
        {"second 60", {2010, 5, 1, 0, 0, 60}, false},
        {"second -1", {2010, 5, 1, 0, 0, -1}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.valid, ClockValid(c.f)) << c.name;
}

// Every day of the calendar, against the month lengths written out: the
// last day of each month exists, the day after it does not.
TEST(RecorderClock, DatesThatExist) {
    const struct {
        int year;
        int lengths[12];
    } years[] = {
        {2026, {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}},
        {2028, {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}},
        {2000, {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}},  // divisible by 400
        {1900, {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}},  // by 100, not by 400
        {2100, {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}},
        {2024, {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}},
    };
    for (const auto& y : years) {
        for (int m = 1; m <= 12; ++m) {
            // lengths is 0-based, so month m uses index m - 1.
            const int last = y.lengths[m - 1];
            EXPECT_TRUE(DateExists(y.year, m, last)) << y.year << "-" << m << "-" << last;
            EXPECT_FALSE(DateExists(y.year, m, last + 1)) << y.year << "-" << m << "-" << last + 1;
            EXPECT_FALSE(DateExists(y.year, m, 0)) << y.year << "-" << m << "-0";
        }
        // Months 0, 13 and -1 never exist, whatever the day.
        for (int m : {0, 13, -1}) EXPECT_FALSE(DateExists(y.year, m, 1)) << y.year << "-" << m;
    }
    // The clock's own years: only the leap years take 29 February.
    for (int year = 2000; year <= 2050; ++year)
        EXPECT_EQ(year % 4 == 0, ClockValid({year, 2, 29, 12, 0, 0})) << year;
}

// SaveClock writes the six fields, each zero-padded, joined by dashes into R:\setting\settime.dat.
TEST(RecorderClock, FileText) {
    const struct {
        ClockFields f;
        const char* text;
    } cases[] = {
        {{2010, 5, 1, 9, 5, 0}, "2010-05-01-09-05-00"},
        {{2005, 12, 31, 23, 59, 59}, "2005-12-31-23-59-59"},
        {{2050, 1, 1, 0, 0, 0}, "2050-01-01-00-00-00"},
    };
    for (const auto& c : cases) {
        MemoryCard card;
        card.folders.insert("R:\\setting");
        EXPECT_EQ(ClockResult::Written, SaveClock(card, 'R', c.f));
        // Exactly the 19 characters: no terminator, no line end.
        EXPECT_EQ(std::string(c.text), card.files["R:\\setting\\settime.dat"]);
        // 4 year digits, five 2-digit fields and five dashes give 19.
        EXPECT_EQ(19u, card.files["R:\\setting\\settime.dat"].size());
    }
}

// Each case checks the result and how many files the card ends with. The BadValue cases also
// require that the card was never touched.
TEST(RecorderClock, SaveOutcomes) {
    const ClockFields good{2010, 5, 1, 9, 5, 0};
    // Differs from good only by the year 1999, one below the clock's range.
    const ClockFields bad{1999, 5, 1, 9, 5, 0};
    const struct {
        const char* name;
        char letter;
        ClockFields f;
        bool folder, refuse;
        ClockResult want;
        size_t files;
    } cases[] = {
        {"written", 'R', good, true, false, ClockResult::Written, 1},
        {"folder made", 'R', good, false, false, ClockResult::Written, 1},
        {"refused", 'R', good, true, true, ClockResult::NotWritten, 0},
        {"bad value", 'R', bad, true, false, ClockResult::BadValue, 0},
        {"no such day", 'R', {2026, 2, 31, 9, 5, 0}, true, false, ClockResult::BadValue, 0},
        {"no such day, no folder",
         'R',
         {2027, 2, 29, 9, 5, 0},
         false,
         false,
         ClockResult::BadValue,
         0},
        {"no drive", '\0', good, true, false, ClockResult::NoDrive, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryCard card;
        if (c.folder) card.folders.insert("R:\\setting");
        if (c.refuse) card.refuse.insert("R:\\setting\\settime.dat");
        EXPECT_EQ(c.want, SaveClock(card, c.letter, c.f));
        // "folder made" ending with one file shows that SaveClock issues md when the folder is
        // missing, as SaveSettings does.
        EXPECT_EQ(c.files, card.files.size());
        // A refused value neither opens the file nor makes the folder.
        if (c.want == ClockResult::BadValue) {
            // Validation comes before any card call, so even with no folder no md is issued for a
            // bad value.
            EXPECT_TRUE(card.calls.empty());
        }
    }
    // The clock file a card already holds stays as it was.
    MemoryCard card;
    // A clock file already on the card; a later invalid date must leave its text untouched.
    card.Put("settime.dat", "2010-05-01-09-05-00");
    EXPECT_EQ(ClockResult::BadValue, SaveClock(card, 'R', {2026, 4, 31, 12, 0, 0}));
    EXPECT_EQ("2010-05-01-09-05-00", card.files["R:\\setting\\settime.dat"]);
}

// BuildDriveList lists removable, no-root and RAM-disk drives as "(label) X:\\" with the label cut
// to 10 characters, and skips A, B and lowercase a. recorderIndex is the entry index of the first
// label exactly equal to "D-UVUDOVID", or -1.
TEST(RecorderDrives, Listing) {
    const struct {
        const char* name;
        std::vector<DriveInfo> drives;
        std::vector<std::string> texts;
        int recorder;
    } cases[] = {
        {"the test prefix",
         {{'C', DRIVE_KIND_FIXED, "C"},
          {'R', DRIVE_KIND_REMOVABLE, "D-UVUDOVID"},
          {'S', DRIVE_KIND_REMOVABLE, "d-uvudovid"},
          {'T', DRIVE_KIND_REMOVABLE, "TRELLMARCARD01"},
          {'U', DRIVE_KIND_REMOVABLE, ""},
          {'Z', DRIVE_KIND_FIXED, ""}},
         {"(D-UVUDOVID) R:\\\\", "(d-uvudovid) S:\\\\", "(TRELLMARCA) T:\\\\", "() U:\\\\"},
         0},
        {"A and B never, whatever their type",
         {{'A', DRIVE_KIND_REMOVABLE, "D-UVUDOVID"},
          {'B', DRIVE_KIND_RAMDISK, "x"},
          {'a', DRIVE_KIND_REMOVABLE, "y"},
          {'D', DRIVE_KIND_REMOVABLE, "card"}},
         {"(card) D:\\\\"},
         -1},
        {"unknown, remote, CD never; no root and RAM disk listed",
         {{'D', DRIVE_KIND_UNKNOWN, "u"},
          {'E', DRIVE_KIND_REMOTE, "net"},
          {'F', DRIVE_KIND_CDROM, "D-UVUDOVID"},
          {'G', DRIVE_KIND_NO_ROOT, "nr"},
          {'H', DRIVE_KIND_RAMDISK, "ram"}},
         {"(nr) G:\\\\", "(ram) H:\\\\"},
         -1},
        {"two recorder cards: the first wins",
         {{'E', DRIVE_KIND_REMOVABLE, "other"},
          {'F', DRIVE_KIND_REMOVABLE, "D-UVUDOVID"},
          {'G', DRIVE_KIND_REMOVABLE, "D-UVUDOVID"}},
         {"(other) E:\\\\", "(D-UVUDOVID) F:\\\\", "(D-UVUDOVID) G:\\\\"},
         1},
        {"whole label only, case counts",
         {{'E', DRIVE_KIND_REMOVABLE, "D-UVUDOVID2"},
          {'F', DRIVE_KIND_REMOVABLE, "D-UVUDOVId"},
          {'G', DRIVE_KIND_REMOVABLE, "D-UVUDOVI"}},
         {"(D-UVUDOVID) E:\\\\", "(D-UVUDOVId) F:\\\\", "(D-UVUDOVI) G:\\\\"},
         -1},
        {"fixed card labelled as the recorder is not listed",
         {{'C', DRIVE_KIND_FIXED, "D-UVUDOVID"}, {'R', DRIVE_KIND_REMOVABLE, "D-UVUDOVID"}},
         {"(D-UVUDOVID) R:\\\\"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DriveList list = BuildDriveList(c.drives);
        std::vector<std::string> texts;
        for (const auto& e : list.entries) texts.push_back(e.text);
        EXPECT_EQ(c.texts, texts);
        // An index into entries, not a drive letter: in "two recorder cards" F is entry 1 because
        // E comes before it.
        EXPECT_EQ(c.recorder, list.recorderIndex);
        // The letter sits four characters from the end of each text, followed by a colon and two
        // backslashes.
        for (size_t i = 0; i < list.entries.size(); ++i)
            EXPECT_EQ(list.entries[i].text[list.entries[i].text.size() - 4],
                      list.entries[i].letter);
    }
    // More roots than letters: the table never grows past 26.
    std::vector<DriveInfo> many(40, DriveInfo{'Q', DRIVE_KIND_REMOVABLE, "x"});
    // Forty roots all on letter Q still yield 26 entries, so the cap counts entries and does not
    // drop repeated letters.
    EXPECT_EQ(26u, BuildDriveList(many).entries.size());
}

TEST(RecorderDrives, Roots) {
    // Three nul-terminated roots and then empty strings; sizeof counts the literal's own
    // terminator as well.
    const char buf[] = "C:\\\0R:\\\0z:\\\0\0\0\0\0";
    EXPECT_EQ((std::vector<std::string>{"C:\\", "R:\\", "z:\\"}), SplitDriveRoots(buf, sizeof buf));
    // A buffer cut in the middle of a root gives what is there, no more.
    EXPECT_EQ((std::vector<std::string>{"C:\\", "R:"}), SplitDriveRoots(buf, 6));
    // The first byte is zero, so there is no root at all; a cut of 6 bytes above ends the buffer
    // partway through "R:\".
    EXPECT_TRUE(SplitDriveRoots("\0\0\0\0", 4).empty());
    // A null buffer gives an empty list whatever size is passed.
    EXPECT_TRUE(SplitDriveRoots(nullptr, 8).empty());
    // The letter is upper-cased before ":\" is added.
    EXPECT_EQ("R:\\", DriveRoot('r'));
}

// Only removable drives C to Z may be formatted; A, B, the zero character and '[', the character
// after Z, are refused even when removable.
TEST(CardFormat, TargetRules) {
    const struct {
        char letter;
        unsigned type;
        bool allowed;
    } cases[] = {
        {'R', DRIVE_KIND_REMOVABLE, true},   {'C', DRIVE_KIND_REMOVABLE, true},
        {'Z', DRIVE_KIND_REMOVABLE, true},   {'C', DRIVE_KIND_FIXED, false},
        {'Z', DRIVE_KIND_FIXED, false},      {'R', DRIVE_KIND_REMOTE, false},
        {'R', DRIVE_KIND_CDROM, false},      {'R', DRIVE_KIND_RAMDISK, false},
        {'R', DRIVE_KIND_NO_ROOT, false},    {'R', DRIVE_KIND_UNKNOWN, false},
        {'A', DRIVE_KIND_REMOVABLE, false},  {'B', DRIVE_KIND_REMOVABLE, false},
        {'\0', DRIVE_KIND_REMOVABLE, false}, {'[', DRIVE_KIND_REMOVABLE, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.allowed, FormatTargetAllowed(c.letter, c.type)) << c.letter << c.type;
}

// ReadFormatReport maps a format callback to an action. Progress posts the percent read as a
// uint32 from data, done finishes and succeeds only on a flag byte of exactly 1, and output or any
// other command does nothing.
TEST(CardFormat, Reports) {
    // The same pointer goes to the output case, showing that data with that command is not read as
    // a percent.
    const uint32_t fifty = 50;
    // Flag 2 must not count as success, so the code has to compare against 1 rather than test for
    // any nonzero byte.
    const unsigned char ok = 1, two = 2, zero = 0;
    const struct {
        const char* name;
        uint32_t command;
        const void* data;
        bool post;
        uint32_t percent;
        bool finished, succeeded;
    } cases[] = {
        {"progress", FMIFS_PROGRESS, &fifty, true, 50, false, false},
        {"progress without data", FMIFS_PROGRESS, nullptr, false, 0, false, false},
        {"done, success", FMIFS_DONE, &ok, false, 0, true, true},
        {"done, flag 0", FMIFS_DONE, &zero, false, 0, true, false},
        {"done, flag 2", FMIFS_DONE, &two, false, 0, true, false},
        {"done without flag", FMIFS_DONE, nullptr, false, 0, true, false},
        {"output", FMIFS_OUTPUT, &fifty, false, 0, false, false},
        {"other", 7, &ok, false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FormatReportAction a = ReadFormatReport(c.command, c.data);
        EXPECT_EQ(c.post, a.postProgress);
        EXPECT_EQ(c.percent, a.percent);
        EXPECT_EQ(c.finished, a.finished);
        EXPECT_EQ(c.succeeded, a.succeeded);
    }
}
