// Quorvel.exe driven from outside with uidrive, as a person uses it: started
// from the card drives that scripts/program-cards.sh lays out (R: the sample
// card, U: no clip folder, T: the sample card with one clip cut short), it
// shows its window at its size with the play list built from the card, plays
// a double-clicked row, moves on one row at the end of each clip, and ends
// with its X button; its DETAIL button shows the detail window over it.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_program_uidrive.h"
#include "tests/harness/harness.h"

namespace {

TEST(ProgramFromOutside, StartsAtItsSizeWithTheListOfItsDrive) {
    struct Case {
        const char* name;
        char drive;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"sample card on R:", 'R', kSampleRows},
        {"drive without RIVAVEZU", 'U', {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program p(c.drive, static_cast<int>(c.rows.size()));
        ASSERT_EQ(p.start().code, 0) << p.start().out;
        Result size = Drive("size " + T());
        EXPECT_EQ(Value(size.out, "width"), "897");
        EXPECT_EQ(Value(size.out, "height"), "720");
        const ListState list = ReadList();
        EXPECT_EQ(list.columnText, "Play List");
        EXPECT_EQ(list.columnWidth, "218");
        EXPECT_EQ(list.rows, c.rows);
        EXPECT_EQ(list.selected, -1);  // nothing plays by itself
        // X ends the process, with the engine stopped and exit code 0.
        p.CloseWithX();
    }
}

// Runs at the pace of the clips: each end is waited for. A failure shows
// what the program showed at each look: the selected row, the time label
// and any message box.
TEST(ProgramFromOutside, ADoubleClickedRowPlaysAndEachEndMovesOnOneRow) {
    Program p('R', 5);
    ASSERT_EQ(p.start().code, 0) << p.start().out;
    ASSERT_EQ(Drive("dblclick-row " + T() + Id(IDC_PLAYLIST) + " --row 0").code, 0);
    // The time label leaves the start, the date label shows the recorder's
    // time and the speed label the speed.
    std::string time;
    EXPECT_TRUE(PollFor(
        [&] {
            time = Label(IDC_TIME_LABEL);
            return !time.empty() && time.compare(0, 5, "00:00") != 0;
        },
        kBound))
        << time;
    EXPECT_EQ(Label(IDC_DATE_LABEL).compare(0, 13, "2024/03/15 09"), 0);
    EXPECT_EQ(Label(IDC_SPEED_LABEL), "1x");
    // Each clip's end selects the row after it, never one further. What the
    // program showed meanwhile is kept for the failure message.
    std::string trace;
    const DWORD t0 = GetTickCount();
    for (int row = 1; row <= 2; ++row) {
        SCOPED_TRACE(row);
        int selected = -1;
        ASSERT_TRUE(PollFor(
            [&] {
                selected = ReadList().selected;
                trace += std::to_string(GetTickCount() - t0) + " ms: row " +
                         std::to_string(selected) + ", " + Label(IDC_TIME_LABEL) + ", box " +
                         Value(Drive("msgbox " + T() + " --timeout 1").out, "text") + "\n";
                return selected != row - 1;
            },
            kBound))
            << trace;
        EXPECT_EQ(selected, row) << trace;
    }
    p.CloseWithX();
}

// Started from T:, whose row 2 is a recording cut to a tenth of its media
// data with its index kept: it opens, stops far short of its duration, and
// goes as a damaged clip does.
TEST(ProgramFromOutside, ACutClipIsReportedLeavesTheListAndTheNextPlays) {
    Program p('T', 5);
    ASSERT_EQ(p.start().code, 0) << p.start().out;
    ASSERT_EQ(Drive("dblclick-row " + T() + Id(IDC_PLAYLIST) + " --row 2").code, 0);
    Result box = Drive("msgbox " + T() + " --answer OK --timeout " + std::to_string(kBound));
    ASSERT_EQ(box.code, 0) << box.out;
    EXPECT_EQ(Value(box.out, "text"), "손상된 파일입니다");
    ListState list;
    EXPECT_TRUE(PollFor(
        [&] {
            list = ReadList();
            return list.rows.size() == 4 && list.selected == 2;
        },
        kBound));
    // The row that took the cut clip's place plays.
    EXPECT_EQ(list.rows, (std::vector<std::string>{kSampleRows[0], kSampleRows[1], kSampleRows[3],
                                                   kSampleRows[4]}));
    EXPECT_EQ(list.selected, 2);
}

// DETAIL shows the detail window over the main dialog, also when pressed
// again after a click on the main dialog (which Wine, stacking windows
// itself, lets rise above the popups it owns). Seen by the detail window's
// red title and close button on the screen where it stands.
TEST(ProgramFromOutside, DetailShowsOverTheMainDialogEachTimeItIsPressed) {
    Program p('R', 5);
    ASSERT_EQ(p.start().code, 0) << p.start().out;
    RECT m = {};
    ASSERT_TRUE(ScreenRect(0, &m));
    // The title strip of the window at 661, 354 from the main dialog's corner.
    const RECT title = {m.left + 661, m.top + 354, m.left + 661 + 150, m.top + 354 + 30};
    auto redInTitle = [&] {
        const uitest::Picture pic = uitest::CaptureScreen(title);
        return pic.CountColor(RGB(220, 30, 30), {0, 0, pic.width, pic.height}, 60);
    };
    ASSERT_LT(redInTitle(), 10) << "red there before DETAIL";
    const char* steps[] = {"first press", "press after a click on the play list"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        if (step != steps[0]) {
            ASSERT_EQ(
                Drive("mouse " + T() + Id(IDC_PLAYLIST) + " --x 50 --y 200 --action click").code,
                0);
            Sleep(300);
        }
        const Result pressed = Drive("click " + T() + Id(IDC_DETAIL));
        ASSERT_EQ(pressed.code, 0) << pressed.out;
        int red = 0;
        EXPECT_TRUE(PollFor(
            [&] {
                red = redInTitle();
                return red >= 30;
            },
            kBound))
            << red << " red pixels where the detail window's title stands";
    }
    p.CloseWithX();
}

}  // namespace
