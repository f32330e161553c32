// Quorvel.exe driven from outside with uidrive on a card as recorders leave
// them: R:, laid out by scripts/card-drive.sh with the sample card, to which
// the damaged clips (tests/engine/data/make_damaged_clips.py) are copied,
// listed after the sample clips in the order of the table below. Clips whose
// video times are broken end at their end and the list goes on; a clip
// without a picture of its own plays on a cleared picture area, not under
// the last clip's picture; a clip deleted with the card in is reported once
// and leaves the list, which plays on; a card pulled out while the list
// plays stops it with one message and keeps the rows; the settings dialog
// keeps the values the card held when one file is missing; a format of the
// card (with the stand-in fmifs.dll beside the program) empties the list.
// The format runs last: it erases the card.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_card_files.h"
#include "app_program_uidrive.h"
#include "tests/harness/harness.h"

namespace {

const char kCard = 'R';

// A damaged clip of the set and the row it gets: its file time puts it after
// the sample clips, ten seconds apart in this order.
struct DamagedClip {
    const char* name;
    bool timesBroken;  // its video times are broken (else it has no picture)
};

// The box order matters to the engine, whose own tests play every clip of
// the set in both; here it changes nothing but for the huge step.
const DamagedClip kDamaged[] = {
    {"rec_video_delta_huge", true},     {"infi_video_delta_huge", true},
    {"rec_video_delta_zero", true},     {"rec_video_timescale_zero", true},
    {"rec_durations_zero", true},       {"rec_video_offsets_past_end", false},
    {"rec_video_codec_unknown", false}, {"rec_video_no_samples", false},
    {"rec_audio_only", false},
};
const int kSampleClips = int(kSampleRows.size());
const int kRows = kSampleClips + int(std::size(kDamaged));

int RowOf(const char* name) {
    for (int i = 0; i < int(std::size(kDamaged)); ++i)
        if (std::string(kDamaged[i].name) == name) return kSampleClips + i;
    return -1;
}

// 2024/03/15 00:40:00 UTC and on (the list shows it nine hours on).
SYSTEMTIME DamagedTime(int i) {
    SYSTEMTIME t = {};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 15;
    t.wHour = 0;
    t.wMinute = 40 + i / 6;
    t.wSecond = WORD(i % 6 * 10);
    return t;
}

std::string RowText(int i) {
    const SYSTEMTIME t = DamagedTime(i);
    char text[32];
    std::snprintf(text, sizeof text, "2024/03/15 - 09:%02d:%02d", t.wMinute, t.wSecond);
    return text;
}

std::vector<std::string> AllRows() {
    std::vector<std::string> rows = kSampleRows;
    for (int i = 0; i < int(std::size(kDamaged)); ++i) rows.push_back(RowText(i));
    return rows;
}

std::string CardPath(const std::string& rel) { return apptest::CardPath(kCard, rel); }

// The stand-in format routine: beside the program on the card, reporting
// to a log, and told to leave the program's folder (the program runs from
// the card it formats).
std::string StandinLog() { return WinePath(std::string(DC_BINARY_DIR) + "/card_faults_fmifs.log"); }

// "mm:ss/mm:ss" into its halves in seconds; false for any other text.
bool ParseTime(const std::string& text, int* position, int* duration) {
    int pm, ps, dm, ds;
    char tail;
    if (std::sscanf(text.c_str(), "%d:%d/%d:%d%c", &pm, &ps, &dm, &ds, &tail) != 4) return false;
    *position = pm * 60 + ps;
    *duration = dm * 60 + ds;
    return true;
}

// The picture area as it stands on the screen.
uitest::Picture PictureArea() {
    RECT rc = {};
    if (!ScreenRect(IDC_VIDEO, &rc)) return {};
    return uitest::CaptureScreen(rc);
}

// Black all over (a cleared area), or a picture: not one flat colour.
bool Black(const uitest::Picture& p) {
    return !p.empty() &&
           p.CountColor(RGB(0, 0, 0), {0, 0, p.width, p.height}, 8) == int(p.pixels.size());
}

bool APicture(const uitest::Picture& p) {
    if (p.empty()) return false;
    int differing = 0;
    for (uint32_t px : p.pixels) differing += (px != p.pixels[0]);
    return differing > int(p.pixels.size() / 10);
}

void SavePicture(const uitest::Picture& p, const std::string& name) {
    p.SavePng((std::string(DC_BINARY_DIR) + "/" + name + ".png").c_str());
}

// A message box of the program, answered with OK; its text, or "<none>"
// when none came within the bound.
std::string AnswerBox(DWORD bound, const std::string& answer = "OK") {
    Result r =
        Drive("msgbox " + T() + " --answer " + answer + " --timeout " + std::to_string(bound));
    return r.code == 0 ? Value(r.out, "text") : "<none>";
}

// No message box stands: each look finds none.
bool NoBox() { return Drive("msgbox " + T() + " --timeout 0").code == 5; }

int Selected() { return ReadList().selected; }

bool Play(int row) {
    return Drive("dblclick-row " + T() + Id(IDC_PLAYLIST) + " --row " + std::to_string(row)).code ==
           0;
}

// The time label once its position has reached `second`.
bool PlayedTo(int second, std::string* time) {
    return PollFor(
        [&] {
            int position = -1, duration = -1;
            *time = Label(IDC_TIME_LABEL);
            return ParseTime(*time, &position, &duration) && position >= second;
        },
        kBound);
}

class ProgramOnAFaultyCard : public ::testing::Test {
protected:
    // The damaged clips on the card, the stand-in format routine beside the
    // program. Before the first uidrive command: the session, and so the
    // program it starts, takes this process's environment.
    static void SetUpTestSuite() {
        SetEnvironmentVariableA("FMIFS_STANDIN_KEEP", "Player");
        SetEnvironmentVariableA("FMIFS_STANDIN_LOG", StandinLog().c_str());
        SetEnvironmentVariableA("FMIFS_STANDIN_STEPS", "0,50,100");
        DeleteFileA(StandinLog().c_str());
        const std::string damaged = WinePath(std::string(DC_TESTDATA) + "/damaged/");
        for (int i = 0; i < int(std::size(kDamaged)); ++i) {
            const std::string from = damaged + kDamaged[i].name + ".mp4";
            const std::string to = CardPath("RIVAVEZU\\") + kDamaged[i].name + ".mp4";
            if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) {
                layoutError_ = "cannot copy " + from + " to " + to +
                               " (made by the testdata_damaged fixture; the card by "
                               "app_card_faults_setup)";
                return;
            }
            const SYSTEMTIME st = DamagedTime(i);
            FILETIME ft;
            SystemTimeToFileTime(&st, &ft);
            HANDLE h = CreateFileA(to.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                                   nullptr);
            const bool stamped = h != INVALID_HANDLE_VALUE && SetFileTime(h, nullptr, nullptr, &ft);
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
            if (!stamped) {
                layoutError_ = "cannot set the time of " + to;
                return;
            }
        }
        const std::string standin =
            WinePath(std::string(DC_BINARY_DIR) + "/tests/fmifs_card/fmifs.dll");
        if (!CopyFileA(standin.c_str(), CardPath("Player\\fmifs.dll").c_str(), FALSE)) {
            layoutError_ = "no stand-in " + standin;
            return;
        }
        if (!apptest::WriteCard(kCard, apptest::kStandinMarker, "card faults test"))
            layoutError_ = "cannot mark the card for the stand-in";
    }
    void SetUp() override { ASSERT_TRUE(layoutError_.empty()) << layoutError_; }

    static std::string layoutError_;
};

std::string ProgramOnAFaultyCard::layoutError_;

// Each clip whose video times are broken (a step of 0xFFFFFFFF or 0, a
// timescale or durations of 0) plays and ends at its end, and the row after
// it plays: the list runs through all of them on its own. A clip whose
// durations are 0 shows the length its samples give.
TEST_F(ProgramOnAFaultyCard, ClipsWithBrokenTimesEndAndTheListGoesOn) {
    Program p(kCard, kRows);
    ASSERT_EQ(p.start().code, 0) << p.start().out;
    ASSERT_EQ(ReadList().rows, AllRows());
    const int first = RowOf("rec_video_delta_huge");
    ASSERT_TRUE(Play(first));
    std::string seen;
    for (int i = 0; i < int(std::size(kDamaged)) && kDamaged[i].timesBroken; ++i) {
        const DamagedClip& c = kDamaged[i];
        SCOPED_TRACE(c.name);
        const int row = kSampleClips + i;
        // It plays: selected, its time runs, and its length is not 0.
        std::string time;
        int position = -1, duration = -1;
        EXPECT_TRUE(PollFor(
            [&] {
                time = Label(IDC_TIME_LABEL);
                return Selected() == row && ParseTime(time, &position, &duration) && position >= 1;
            },
            kBound))
            << "row " << Selected() << ", " << time;
        EXPECT_GE(duration, 3) << time;
        EXPECT_LE(duration, 5) << time;
        // It ends, and the next row plays; nothing is reported.
        int now = -1;
        std::string shown;
        EXPECT_TRUE(PollFor(
            [&] {
                now = Selected();
                const std::string t = Label(IDC_TIME_LABEL);
                if (t != shown) seen += (shown = t) + " ";
                return now != row;
            },
            kBound))
            << "stays at " << Label(IDC_TIME_LABEL) << " after " << seen;
        EXPECT_EQ(now, row + 1) << seen;
        EXPECT_TRUE(NoBox()) << "a message came";
        if (now != row + 1) break;
    }
    EXPECT_EQ(ReadList().rows.size(), size_t(kRows)) << "a clip left the list";
    p.CloseWithX();
}

// A clip without a picture of its own, played after one with pictures:
// the picture area turns black and stays black while its sound plays; the
// last clip's picture, with its date burnt in, is gone.
TEST_F(ProgramOnAFaultyCard, AClipWithoutAPictureShowsNoOtherClipsPicture) {
    Program p(kCard, kRows);
    ASSERT_EQ(p.start().code, 0) << p.start().out;
    for (const DamagedClip& c : kDamaged) {
        if (c.timesBroken) continue;
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Play(0));
        uitest::Picture before;
        ASSERT_TRUE(PollFor(
            [&] {
                before = PictureArea();
                return Selected() == 0 && APicture(before);
            },
            kBound))
            << "the sample clip shows no picture";
        const int row = RowOf(c.name);
        ASSERT_TRUE(Play(row));
        std::string time;
        ASSERT_TRUE(PollFor([&] { return Selected() == row; }, kBound));
        // Its sound plays on, on a black area: at one second and at two. A
        // look counts while the clip is still the one selected (on a slow
        // machine the second may fall after its end); the first must.
        for (int second : {1, 2}) {
            ASSERT_TRUE(PlayedTo(second, &time)) << time;
            const uitest::Picture area = PictureArea();
            const std::string date = Label(IDC_DATE_LABEL);
            if (Selected() != row) {
                EXPECT_EQ(second, 2) << "ended before a second had played";
                break;
            }
            EXPECT_TRUE(Black(area)) << "at " << time << ": not cleared";
            if (!Black(area)) SavePicture(area, std::string("card_faults_") + c.name);
            EXPECT_EQ(date, "");
        }
        EXPECT_TRUE(NoBox());
    }
    p.CloseWithX();
}

// One clip's file deleted with the card in (by a person, or by the
// recorder's loop overwriting it): the list reaches its row, reports it once
// as a clip that cannot be played, drops the row and plays the next; a later
// pass goes by its place without a stop. The clip is a copy of the first
// sample clip, listed right after it, made and deleted here.
TEST_F(ProgramOnAFaultyCard, AClipDeletedWithTheCardInLeavesTheListWhichPlaysOn) {
    const std::string copy = CardPath("RIVAVEZU\\REC_DELETED.mp4");
    struct Gone {
        std::string path;
        ~Gone() { DeleteFileA(path.c_str()); }
    } gone{copy};
    ASSERT_TRUE(
        CopyFileA(CardPath("RIVAVEZU\\REC_20240315_093000.mp4").c_str(), copy.c_str(), FALSE))
        << GetLastError();
    {
        SYSTEMTIME st = DamagedTime(0);
        st.wHour = 0;
        st.wMinute = 30;
        st.wSecond = 5;
        FILETIME ft;
        SystemTimeToFileTime(&st, &ft);
        HANDLE h =
            CreateFileA(copy.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
        CloseHandle(h);
    }
    std::vector<std::string> before = AllRows();
    before.insert(before.begin() + 1, "2024/03/15 - 09:30:05");
    Program p(kCard, kRows + 1);
    ASSERT_EQ(p.start().code, 0) << p.start().out;
    ASSERT_EQ(ReadList().rows, before);
    ASSERT_TRUE(DeleteFileA(copy.c_str())) << GetLastError();
    ASSERT_TRUE(Play(0));
    EXPECT_EQ(AnswerBox(kBound), "손상된 파일입니다");
    // Its row is gone, and the row after it plays.
    std::string time;
    EXPECT_TRUE(PollFor(
        [&] {
            int position = -1, duration = -1;
            time = Label(IDC_TIME_LABEL);
            return Selected() == 1 && ParseTime(time, &position, &duration) && position >= 1;
        },
        kBound))
        << "row " << Selected() << ", " << time;
    EXPECT_EQ(ReadList().rows, AllRows());
    EXPECT_TRUE(NoBox()) << AnswerBox(0);
    // A later pass: the first row goes on to the same next row, no stop.
    ASSERT_TRUE(Play(0));
    EXPECT_TRUE(PollFor([&] { return Selected() == 0; }, kBound));
    EXPECT_TRUE(PollFor([&] { return Selected() == 1; }, kBound)) << "row " << Selected();
    EXPECT_TRUE(PlayedTo(1, &time)) << time;
    EXPECT_TRUE(NoBox()) << AnswerBox(0);
    EXPECT_EQ(ReadList().rows, AllRows());
    p.CloseWithX();
}

// The card pulled out (its clip folder renamed) while a clip of the list
// plays: at the next row the list stops with one "open failed" message, and
// the rows stay, the thumb at the start; with the card back, a double click
// plays again.
TEST_F(ProgramOnAFaultyCard, APulledCardStopsTheListWithOneMessageAndKeepsTheRows) {
    const std::string folder = CardPath("RIVAVEZU"), pulled = CardPath("RIVAVEZU.pulled");
    Program p(kCard, kRows);
    ASSERT_EQ(p.start().code, 0) << p.start().out;
    ASSERT_TRUE(Play(0));
    std::string time;
    ASSERT_TRUE(PlayedTo(1, &time)) << time;
    // The row that plays when the card goes (on a slow machine the first
    // clip may have ended already).
    const int playing = Selected();
    ASSERT_TRUE(MoveFileA(folder.c_str(), pulled.c_str())) << GetLastError();
    EXPECT_EQ(AnswerBox(kBound), "열기 실패");
    // The answer lets the program go on: no second message, the rows stay,
    // and nothing plays.
    EXPECT_TRUE(PollFor([&] { return Label(IDC_TIME_LABEL) == "00:00/00:00"; }, kBound))
        << Label(IDC_TIME_LABEL);
    const Thumb thumb = ReadThumb();
    EXPECT_TRUE(thumb.ok);
    EXPECT_EQ(thumb.edge, 0) << "of " << thumb.travel;
    EXPECT_TRUE(NoBox()) << AnswerBox(0);
    EXPECT_EQ(ReadList().rows, AllRows());
    EXPECT_EQ(Selected(), playing + 1) << "the row that could not open";
    ASSERT_TRUE(MoveFileA(pulled.c_str(), folder.c_str())) << GetLastError();
    ASSERT_TRUE(Play(2));
    EXPECT_TRUE(PollFor([&] { return Selected() == 2; }, kBound));
    EXPECT_TRUE(PlayedTo(1, &time)) << time;
    EXPECT_TRUE(NoBox());
    EXPECT_EQ(ReadList().rows, AllRows());
    p.CloseWithX();
}

// The settings dialog on a card whose setting folder lacks one file and
// holds the others with values that are not the defaults: one change
// applied writes that change, the default for the missing file, and the
// card's own values for the rest.
TEST_F(ProgramOnAFaultyCard, ApplyingOneChangeKeepsTheSettingsTheCardHeld) {
    const struct {
        const char* missing;
        std::vector<std::pair<const char*, int>> held;
        int radio;  // the radio clicked
        std::vector<std::pair<const char*, int>> written;
    } cases[] = {
        {"setframe.dat",
         {{"setsound.dat", 1}, {"setquality.dat", 1}, {"setsensitivity.dat", 3}},
         IDC_SOUND_HIGH,
         {{"setframe.dat", 3},
          {"setsound.dat", 3},
          {"setquality.dat", 1},
          {"setsensitivity.dat", 3}}},
        {"setsound.dat",
         {{"setframe.dat", 1}, {"setquality.dat", 2}, {"setsensitivity.dat", 1}},
         IDC_FRAME_MID,
         {{"setframe.dat", 2},
          {"setsound.dat", 2},
          {"setquality.dat", 2},
          {"setsensitivity.dat", 1}}},
    };
    Program p(kCard, kRows);
    ASSERT_EQ(p.start().code, 0) << p.start().out;
    const std::string pid = Value(p.start().out, "pid");
    const std::string config = "--pid " + pid + " --with-id " + std::to_string(IDC_APPLY);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("without ") + c.missing);
        CreateDirectoryA(CardPath("setting").c_str(), nullptr);
        DeleteFileA(CardPath(std::string("setting\\") + c.missing).c_str());
        for (const auto& h : c.held)
            ASSERT_TRUE(apptest::WriteCard(kCard, std::string("setting\\") + h.first,
                                           std::string(1, char(h.second))));
        ASSERT_EQ(Drive("command " + T() + Id(IDC_CONFIG)).code, 0);
        ASSERT_EQ(Drive("wait " + config + " --timeout " + std::to_string(kBound)).code, 0);
        // One radio clicked as a person does, then Apply.
        ASSERT_EQ(
            Drive("mouse " + config + Id(c.radio) + " --x 6 --y 6 --action click --post").code, 0);
        ASSERT_EQ(Drive("command " + config + Id(IDC_APPLY)).code, 0);
        EXPECT_EQ(AnswerBox(kBound), "설정치가 변경되었습니다.");
        EXPECT_TRUE(
            PollFor([&] { return Drive("wait " + config + " --timeout 0").code == 2; }, kBound))
            << "Apply ends the dialog";
        for (const auto& w : c.written)
            EXPECT_EQ(apptest::ReadCard(kCard, std::string("setting\\") + w.first),
                      std::string(1, char(w.second)))
                << w.first;
    }
    p.CloseWithX();
}

// The card the list reads formatted from the settings dialog while a clip
// of it plays (paused, so it is the same clip throughout). A format that
// fails (the stand-in refuses a card without its marker) says so and loses
// nothing: every clip and row stays. One that works finds nothing of the
// card open: the clip closes before the format starts, no file of the card
// is written while the format holds it, and the list built again is empty.
// (The clip once stayed open through the format: the card kept it, and the
// list showed it as its one row.)
TEST_F(ProgramOnAFaultyCard, AFormatOfTheCardEmptiesTheList) {
    const std::string clip = "RIVAVEZU\\REC_20240315_093000.mp4";
    Program p(kCard, kRows);
    ASSERT_EQ(p.start().code, 0) << p.start().out;
    const std::string pid = Value(p.start().out, "pid");
    const std::string config = "--pid " + pid + " --with-id " + std::to_string(IDC_APPLY);
    auto playPaused = [&] {
        ASSERT_TRUE(Play(0));
        std::string time;
        ASSERT_TRUE(PlayedTo(1, &time)) << time;
        Press(IDC_PLAY_PAUSE);
        // Paused: the time stands.
        std::string before;
        ASSERT_TRUE(PollFor(
            [&] {
                before = Label(IDC_TIME_LABEL);
                Sleep(500);
                return Label(IDC_TIME_LABEL) == before;
            },
            kBound));
        ASSERT_NE(before, "00:00/00:00") << "no clip open";
    };
    auto format = [&](const char* outcome) {
        ASSERT_EQ(Drive("command " + T() + Id(IDC_CONFIG)).code, 0);
        ASSERT_EQ(Drive("wait " + config + " --timeout " + std::to_string(kBound)).code, 0);
        ASSERT_EQ(Drive("command " + config + Id(IDC_FORMAT_CARD)).code, 0);
        const std::string confirm = AnswerBox(kBound, "YES");
        EXPECT_EQ(confirm.rfind("초기화를 하면", 0), 0u) << confirm;
        EXPECT_EQ(AnswerBox(kBound), outcome);
    };
    auto closeConfig = [&] {
        ASSERT_EQ(Drive("command " + config + Id(IDC_CLOSE)).code, 0);
        EXPECT_TRUE(
            PollFor([&] { return Drive("wait " + config + " --timeout 0").code == 2; }, kBound));
    };

    // Refused: the card and the list as they were.
    ASSERT_TRUE(DeleteFileA(CardPath(apptest::kStandinMarker).c_str()));
    playPaused();
    format("포맷 에러");
    closeConfig();
    EXPECT_TRUE(apptest::CardExists(kCard, clip)) << "a failed format lost the clip";
    EXPECT_EQ(ReadList().rows, AllRows());
    EXPECT_TRUE(NoBox());

    // Formatted.
    ASSERT_TRUE(apptest::WriteCard(kCard, apptest::kStandinMarker, "card faults test"));
    DeleteFileA(StandinLog().c_str());
    playPaused();
    format("SD카드 초기화 완료");
    // The settings dialog stays; the list behind it is already empty.
    EXPECT_TRUE(PollFor([&] { return ReadList().rows.empty(); }, kBound))
        << ReadList().rows.size() << " rows";
    EXPECT_FALSE(apptest::CardExists(kCard, clip)) << "the clip that played outlived the format";
    EXPECT_FALSE(apptest::CardExists(kCard, "RIVAVEZU")) << "the stand-in did not format the card";
    std::string log;
    {
        char line[512];
        FILE* f = std::fopen(StandinLog().c_str(), "r");
        while (f && std::fgets(line, sizeof line, f)) log += line;
        if (f) std::fclose(f);
    }
    EXPECT_NE(log.find("format root=R:"), std::string::npos) << log;
    EXPECT_EQ(log.find("written while held"), std::string::npos) << log;
    EXPECT_EQ(Label(IDC_TIME_LABEL), "00:00/00:00");
    closeConfig();
    EXPECT_TRUE(ReadList().rows.empty());
    EXPECT_TRUE(NoBox());
    p.CloseWithX();
}

}  // namespace
