// Quorvel.exe driven from outside as a driver steps through a clip, on the
// clips whose pictures carry their number (on S: after the long sample
// card's clips: MPEG-4 with B-VOPs and H.263, at 10, 15 and 30 pictures a
// second), reading which picture is shown from the screen: paused with
// Space or the play/pause button while playing, the first Right moves the
// picture, and ten Rights then ten Lefts come back to the picture paused
// on, as do 25 Rights and 25 Lefts of a key held down (its repeats 33 ms
// apart; Left typed at the keyboard, as the X server delivers them, Right
// four repeats to a key-down, as Windows gives them to a busy window); each
// stands with the date of the record due at its picture; a click on the
// seek track of a paused clip shows the key picture nearest it with the
// thumb and the time at that picture, and Left and Right step from there;
// a click at the track's right end ends the clip as its own end does,
// paused or playing from the list; a seek back while a clip plays shows the date due
// at its new place.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_program_uidrive.h"
#include "tests/support/numbered_clip.h"

namespace {

struct NumberedRow {
    const char* name;
    int row;
    numbered::Rate rate;
    int durationMs;    // the clip's, as the seek slider's range
    bool pauseButton;  // paused with the play/pause button, else with Space
};

// S:'s rows of the numbered clips, after its five long clips.
const NumberedRow kRows[] = {
    {"MPEG-4 with B-VOPs, 10 a second", 5, numbered::k10, 12096, false},
    {"MPEG-4 with B-VOPs, 15 a second", 6, numbered::k15, 20096, false},
    {"MPEG-4 with B-VOPs, 30 a second", 7, numbered::k30, 12096, false},
    {"H.263, 10 a second", 8, numbered::k10, 12096, true},
    {"H.263, 15 a second", 9, numbered::k15, 20096, false},
    {"H.263, 30 a second", 10, numbered::k30, 12096, true},
};
const int kRowCount = 11;

// The number of the picture on the screen (at the video area's corner, at
// its own size), or -1 while none reads (no picture, a picture half drawn).
int ShownNumber(const numbered::Rate& rate) {
    RECT rc = {};
    if (!ScreenRect(IDC_VIDEO, &rc)) return -1;
    rc.right = rc.left + numbered::kWidth;
    rc.bottom = rc.top + numbered::kHeight;
    const uitest::Picture p = uitest::CaptureScreen(rc);
    if (p.empty()) return -1;
    return numbered::Read(
        [&](int x, int y) {
            int sum = 0, n = 0;
            for (int dy = -4; dy < 4; ++dy)
                for (int dx = -4; dx < 4; ++dx) {
                    const COLORREF c = p.At(x + dx, y + dy);
                    if (c == CLR_INVALID) continue;
                    sum += (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
                    ++n;
                }
            return n ? sum / n : -1;
        },
        rate.pictures);
}

// The seconds of the record due at a numbered clip's picture time, as
// DateSecond reads the date label: the clips' G-sensor records come every
// second, half a second into it, dated from 09:30:00 on. -1 before the first.
int DueDateSecond(uint32_t pictureMs) {
    return pictureMs < 500 ? -1 : int((pictureMs - 500) / 1000);
}

// The date label once it shows the record due at the picture at pictureMs.
::testing::AssertionResult DatedAt(uint32_t pictureMs) {
    const int due = DueDateSecond(pictureMs);
    std::string date;
    if (PollFor([&] { return DateSecond(date = Label(IDC_DATE_LABEL)) == due; }, kBound))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the picture at " << pictureMs << " ms stands with \""
                                         << date << "\", not 09:30:" << due;
}

// Plays the row from the list and waits until its clip has played a second.
::testing::AssertionResult PlayRow(const NumberedRow& r) {
    if (Drive("dblclick-row " + T() + Id(IDC_PLAYLIST) + " --row " + std::to_string(r.row)).code)
        return ::testing::AssertionFailure() << "no double click on row " << r.row;
    int n = -1;
    if (!PollFor(
            [&] { return ReadList().selected == r.row && (n = ShownNumber(r.rate)) >= r.rate.fps; },
            kBound))
        return ::testing::AssertionFailure() << "the row did not play: picture " << n;
    return ::testing::AssertionSuccess();
}

// What stands still: the same picture and thumb in two reads a status
// period apart.
struct Still {
    int number = -1;
    Thumb thumb;
};

bool StandsStill(const numbered::Rate& rate, Still* out) {
    Still last = {ShownNumber(rate), ReadThumb()};
    return PollFor(
        [&] {
            Sleep(250);
            const Still now = {ShownNumber(rate), ReadThumb()};
            const bool same = now.number >= 0 && now.number == last.number && now.thumb.ok &&
                              now.thumb.edge == last.thumb.edge;
            last = now;
            *out = now;
            return same;
        },
        kBound);
}

// Paused with Space or the play/pause button while the row plays.
::testing::AssertionResult Pause(const NumberedRow& r, Still* paused) {
    if (r.pauseButton)
        Press(IDC_PLAY_PAUSE);
    else
        KeyOn("SPACE");
    if (!StandsStill(r.rate, paused)) return ::testing::AssertionFailure() << "not paused";
    return ::testing::AssertionSuccess();
}

// A key on the paused clip: waits until the picture at positionMs shows and
// the thumb has moved to it (the key after it steps from the thumb's place).
::testing::AssertionResult StepTo(const NumberedRow& r, const char* key, int positionMs,
                                  Still* now) {
    const Thumb before = ReadThumb();
    const int expected = r.rate.AtTime(uint32_t(positionMs));
    KeyOn(key);
    const bool there = PollFor(
        [&] {
            now->number = ShownNumber(r.rate);
            now->thumb = ReadThumb();
            return now->number == expected && now->thumb.ok && now->thumb.edge != before.edge;
        },
        kBound);
    if (there) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << key << " to " << positionMs << " ms: picture " << now->number << " (expected "
           << expected << "), thumb at " << ThumbMs(now->thumb, r.durationMs) << " ms";
}

// A key held down on the paused clip, its events 33 ms apart as the
// keyboard repeats it, `merge` repeats at a time in one key-down (as a
// window that takes its input late gets them), or one by one; the clip
// comes to rest on the picture at positionMs.
::testing::AssertionResult HoldTo(const NumberedRow& r, const char* key, int count, int merge,
                                  int positionMs, Still* now) {
    const Result held = Drive("hold " + T() + " " + key + " --count " + std::to_string(count) +
                              " --every 33 --merge " + std::to_string(merge));
    if (held.code != 0) return ::testing::AssertionFailure() << "no key held: " << held.out;
    if (!StandsStill(r.rate, now)) return ::testing::AssertionFailure() << "does not rest";
    const int expected = r.rate.AtTime(uint32_t(positionMs));
    if (now->number == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << count << " " << key << " held to " << positionMs << " ms: picture " << now->number
           << " (expected " << expected << "), thumb at " << ThumbMs(now->thumb, r.durationMs)
           << " ms";
}

}  // namespace

// A pause while a row plays, then Right ten times and Left ten times: the
// pause stands at the picture on the screen, so the first Right moves it;
// each key moves the position 100 ms and shows the last picture not after
// it, and the picture paused on comes back.
TEST(ProgramStepFromOutside, PauseThenTenRightsAndTenLeftsComeBack) {
    Program p('S', kRowCount);
    ASSERT_EQ(p.start().code, 0) << p.start().out;
    for (const NumberedRow& r : kRows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(PlayRow(r));
        Still paused;
        ASSERT_TRUE(Pause(r, &paused));
        const int startMs = int(r.rate.TimeOf(paused.number));
        // The thumb stands at the picture's time, to a pixel.
        const double pixelMs = double(r.durationMs) / double(paused.thumb.travel);
        EXPECT_NEAR(ThumbMs(paused.thumb, r.durationMs), startMs, 1.5 * pixelMs)
            << "paused on picture " << paused.number;
        Still now = paused;
        for (int k = 1; k <= 10; ++k) {
            SCOPED_TRACE("Right " + std::to_string(k));
            const int from = now.number;
            ASSERT_TRUE(StepTo(r, "RIGHT", startMs + 100 * k, &now));
            EXPECT_GT(now.number, from);
        }
        for (int k = 9; k >= 0; --k) {
            SCOPED_TRACE("Left to " + std::to_string(k));
            const int from = now.number;
            ASSERT_TRUE(StepTo(r, "LEFT", startMs + 100 * k, &now));
            EXPECT_LT(now.number, from);
        }
        EXPECT_EQ(paused.number, now.number) << "not back on the picture paused on";
        EXPECT_TRUE(DatedAt(r.rate.TimeOf(now.number)));
        // The same with the key held down: its steps come faster than the
        // engine carries each out.
        EXPECT_TRUE(HoldTo(r, "RIGHT", 25, 4, startMs + 2500, &now));
        EXPECT_TRUE(DatedAt(r.rate.TimeOf(now.number)));
        EXPECT_TRUE(HoldTo(r, "LEFT", 25, 0, startMs, &now));
        EXPECT_EQ(paused.number, now.number) << "not back on the picture paused on";
        EXPECT_TRUE(DatedAt(r.rate.TimeOf(now.number)));
    }
    p.CloseWithX();
}

// A click on the seek track. Paused, the clip goes to the key picture
// nearest the click, or at the track's right end to the last picture; the
// thumb and the time label then show where it landed, the date label the
// record due at its picture, and it stays there, paused, on its row. Left
// then steps back from the landed picture and Right comes back to it.
// Playing from the list, a click at the right end ends the clip as its own
// end does, and the next row plays; it does not start over.
TEST(ProgramStepFromOutside, AClickOnTheTrackLandsWhereTheThumbThenShows) {
    struct Case {
        const char* name;
        const NumberedRow& row;
        bool paused;
        int clickMs;  // the row's duration: the track's right end
        int landed;   // the picture the click shows
    };
    const NumberedRow& mpeg4At15 = kRows[1];
    const NumberedRow& h263At15 = kRows[4];
    const Case cases[] = {
        {"paused, 1.856 s: the key picture at 2 s", mpeg4At15, true, 1856, 30},
        {"paused, 4.3 s: the key picture at 4 s", mpeg4At15, true, 4300, 60},
        {"paused, 19.3 s: the key picture at 19 s", mpeg4At15, true, 19300, 285},
        {"paused, 6.8 s: the key picture at 7 s", h263At15, true, 6800, 105},
        {"paused, the end", kRows[0], true, kRows[0].durationMs, kRows[0].rate.pictures - 1},
        {"playing from the list", kRows[1], false, kRows[1].durationMs, 0},
    };
    Program p('S', kRowCount);
    ASSERT_EQ(p.start().code, 0) << p.start().out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NumberedRow& r = c.row;
        ASSERT_TRUE(PlayRow(r));
        Still before;
        if (c.paused) {
            ASSERT_TRUE(Pause(r, &before));
        } else {
            ASSERT_TRUE(
                PollFor([&] { return (before.number = ShownNumber(r.rate)) >= 0; }, kBound));
            before.thumb = ReadThumb();
        }
        ASSERT_TRUE(ClickSlider(before.thumb, double(c.clickMs) / double(r.durationMs)));
        if (c.paused) {
            // Where it landed: the picture's time, or the clip's end.
            const bool atEnd = c.clickMs >= r.durationMs;
            const int landedMs = atEnd ? r.durationMs : int(r.rate.TimeOf(c.landed));
            const double pixelMs = double(r.durationMs) / double(before.thumb.travel);
            char time[32];
            std::snprintf(time, sizeof time, "%02d:%02d/%02d:%02d", landedMs / 60000,
                          landedMs / 1000 % 60, r.durationMs / 60000, r.durationMs / 1000 % 60);
            Still landed;
            std::string label;
            ASSERT_TRUE(PollFor(
                [&] {
                    landed.number = ShownNumber(r.rate);
                    landed.thumb = ReadThumb();
                    label = Label(IDC_TIME_LABEL);
                    return landed.number == c.landed && label == time &&
                           std::abs(ThumbMs(landed.thumb, r.durationMs) - landedMs) <=
                               1.5 * pixelMs;
                },
                kBound))
                << "picture " << landed.number << " (expected " << c.landed << "), thumb at "
                << ThumbMs(landed.thumb, r.durationMs) << " ms (expected " << landedMs
                << "), time \"" << label << "\" (expected \"" << time << "\")";
            EXPECT_TRUE(DatedAt(r.rate.TimeOf(c.landed)));
            // It stays there, paused, on its row.
            Sleep(1000);
            EXPECT_EQ(c.landed, ShownNumber(r.rate));
            EXPECT_EQ(ReadThumb().edge, landed.thumb.edge);
            EXPECT_EQ(ReadList().selected, r.row);
            // A step back from where it landed (never to the same picture),
            // and one on comes back.
            Still now;
            const int backMs = std::min(landedMs - 100, int(r.rate.TimeOf(c.landed - 1)));
            ASSERT_TRUE(StepTo(r, "LEFT", backMs, &now));
            EXPECT_LT(now.number, c.landed);
            ASSERT_TRUE(StepTo(r, "RIGHT", int(r.rate.TimeOf(c.landed)), &now));
        } else {
            // The next row plays; until then this clip does not go back to
            // its start.
            bool overAgain = false;
            const int next = r.row + 1;
            ASSERT_TRUE(PollFor(
                [&] {
                    const int selected = ReadList().selected;
                    if (selected == r.row) {
                        const int n = ShownNumber(r.rate);
                        overAgain |= n >= 0 && n + r.rate.fps < before.number;
                    }
                    return selected == next;
                },
                kBound));
            EXPECT_FALSE(overAgain) << "the clip started over";
            ASSERT_TRUE(PollFor([&] { return ShownNumber(kRows[2].rate) >= 5; }, kBound))
                << "the next row does not play";
        }
    }
    p.CloseWithX();
}

namespace {

// "mm:ss/..." into the position's seconds, or -1.
int PositionSecond(const std::string& time) {
    int m, s;
    return std::sscanf(time.c_str(), "%d:%d/", &m, &s) == 2 ? m * 60 + s : -1;
}

}  // namespace

// The long card's 20-s clip (its recorder's clock from 09:30:12, a record
// every second, half a second into it) plays; a click on the seek track
// takes it back to 3 s. From the time label's move on, the date label shows
// the record due at the picture: never later than the one due at the
// position read after it (a picture is not ahead of the position), nor more
// than one before the position read before it.
TEST(ProgramStepFromOutside, ASeekBackWhilePlayingShowsTheDateAtTheNewPlace) {
    const int kRow = 1, kClockAtStart = 12, kDurationMs = 20000;
    Program p('S', kRowCount);
    ASSERT_EQ(p.start().code, 0) << p.start().out;
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE("seek " + std::to_string(attempt + 1));
        ASSERT_EQ(0,
                  Drive("dblclick-row " + T() + Id(IDC_PLAYLIST) + " --row " + std::to_string(kRow))
                      .code);
        int before = -1;
        ASSERT_TRUE(PollFor(
            [&] {
                return ReadList().selected == kRow &&
                       (before = PositionSecond(Label(IDC_TIME_LABEL))) >= 8;
            },
            kBound))
            << "the clip does not play on to 8 s";
        ASSERT_TRUE(ClickSlider(ReadThumb(), 3000.0 / kDurationMs));
        struct Reading {
            int t1, date, t2;
            std::string text;
        };
        std::vector<Reading> readings;
        int moved = -1;
        ASSERT_TRUE(PollFor(
            [&] {
                const int t = PositionSecond(Label(IDC_TIME_LABEL));
                if (t >= 0 && t < before) moved = t;
                return moved >= 0;
            },
            kBound))
            << "the time label did not move back";
        // Read on until the clip has played two seconds from there.
        int t1 = moved;
        while (t1 >= 0 && t1 < moved + 2) {
            Reading r;
            r.t1 = t1;
            r.text = Label(IDC_DATE_LABEL);
            r.date = DateSecond(r.text);
            r.t2 = PositionSecond(Label(IDC_TIME_LABEL));
            readings.push_back(r);
            t1 = r.t2;
        }
        ASSERT_GE(readings.size(), 5u) << "too few readings";
        int wrong = 0;
        std::string list;
        for (const Reading& r : readings) {
            const bool due = r.date >= kClockAtStart + r.t1 - 1 && r.date <= kClockAtStart + r.t2;
            wrong += due ? 0 : 1;
            list += " " + std::to_string(r.t1) + "|" +
                    r.text.substr(r.text.size() > 8 ? r.text.size() - 8 : 0) + "|" +
                    std::to_string(r.t2) + (due ? "" : "*");
        }
        std::printf("seek back %d: %d of %zu dates not due (time|date|time):%s\n", attempt + 1,
                    wrong, readings.size(), list.c_str());
        EXPECT_EQ(0, wrong) << wrong << " of " << readings.size()
                            << " dates not the one due (time|date|time):" << list;
    }
    p.CloseWithX();
}
