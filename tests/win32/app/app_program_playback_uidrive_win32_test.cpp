// Quorvel.exe driven from outside on every kind of clip of the sample card,
// made long (S:, mkcard --long: a clip seen playing late on a loaded machine
// still plays when the test acts on it): each row is double-clicked and then
// paused, sought with a click on the position slider and stepped with the
// Right and Left keys; one clip is played at the speeds of the Faster and
// Slower buttons, and at a speed for a while. What is checked is what a
// person sees: the picture in the video area, the time label, the date
// label, the speed label and the slider's thumb.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_program_uidrive.h"
#include "tests/harness/harness.h"

namespace {

// "mm:ss/mm:ss" into its two halves in seconds; false for any other text.
bool ParseTime(const std::string& text, int* position, int* duration) {
    int pm, ps, dm, ds;
    char tail;
    if (std::sscanf(text.c_str(), "%d:%d/%d:%d%c", &pm, &ps, &dm, &ds, &tail) != 4) return false;
    *position = pm * 60 + ps;
    *duration = dm * 60 + ds;
    return true;
}

struct Labels {
    std::string time, date, speed;
    int position = -1, duration = -1;
};

Labels ReadLabels() {
    Labels l;
    l.time = Label(IDC_TIME_LABEL);
    l.date = Label(IDC_DATE_LABEL);
    l.speed = Label(IDC_SPEED_LABEL);
    ParseTime(l.time, &l.position, &l.duration);
    return l;
}

// The labels once the date label has caught up with the time label. The
// date is the recorder's clock at the record due with the picture shown:
// records come every second, and the one found for a picture may be the one
// before or after it. The record reaches the window after the picture and
// the position, so a read may fall between them.
Labels DatedLabels(int startSecond) {
    Labels l;
    PollFor(
        [&] {
            l = ReadLabels();
            return std::abs(DateSecond(l.date) - (startSecond + l.position)) <= 1;
        },
        kBound);
    return l;
}

// Waits until two thumb reads a status period apart agree: the engine has
// taken a pause or a seek and reported it.
bool Settled(Thumb* out) {
    Thumb last = ReadThumb();
    return PollFor(
        [&] {
            Sleep(250);
            Thumb now = ReadThumb();
            const bool same = now.ok && last.ok && now.edge == last.edge;
            last = now;
            *out = now;
            return same;
        },
        kBound);
}

// A picture is shown: the area is not one flat colour (black before any
// picture, or a cleared area).
bool ShowsAPicture(const uitest::Picture& p) {
    if (p.empty()) return false;
    int differing = 0;
    for (uint32_t px : p.pixels) differing += (px != p.pixels[0]);
    return differing > int(p.pixels.size() / 10);
}

// Two pictures differ in more than a sliver (the card's sources move all
// over the frame from one second to the next).
bool Differ(const uitest::Picture& a, const uitest::Picture& b) {
    if (a.empty() || b.empty() || a.width != b.width || a.height != b.height) return true;
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += (a.pixels[i] != b.pixels[i]);
    return n > a.pixels.size() / 50;
}

// True once two reads in a row find the thumb further on: the clock runs,
// so the engine plays and the play/pause button pauses (while the clip still
// opens or buffers it does nothing).
bool PlayingOn() {
    long last = ReadThumb().edge;
    return PollFor(
        [&] {
            const long now = ReadThumb().edge;
            const bool on = now > last && last > 0;
            last = now;
            return on;
        },
        kBound);
}

// Commands are posted and a label read is sent, so a read may overtake the
// commands before it: the label is waited for.
bool SpeedLabelIs(const std::string& text) {
    return PollFor([&] { return Label(IDC_SPEED_LABEL) == text; }, kBound);
}

// The whole picture stands in the video area's corner, w x h, and the rest
// of the area is black: at least one pixel in a hundred of the picture's
// last columns and of its last rows is not black (the card's sources fill
// the frame), and none beside or below it.
void ExpectPictureExtent(const uitest::Picture& p, int w, int h) {
    ASSERT_GE(p.width, w);
    ASSERT_GE(p.height, h);
    auto lit = [&](int x, int y) { return (p.pixels[size_t(y) * p.width + x] & 0xF0F0F0) != 0; };
    int lastColumns = 0, lastRows = 0, outside = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (x >= w || y >= h)
                outside += lit(x, y);
            else if (x >= w - 4)
                lastColumns += lit(x, y);
            else if (y >= h - 4)
                lastRows += lit(x, y);
        }
    EXPECT_GT(lastColumns, 4 * h / 100) << "the picture's right edge is not at " << w;
    EXPECT_GT(lastRows, 4 * w / 100) << "the picture's bottom edge is not at " << h;
    EXPECT_EQ(0, outside) << "pixels beside or below the " << w << "x" << h << " picture";
}

struct ClipCase {
    const char* name;
    int row;
    int startSecond;     // the recorder's clock at the clip's start, from 09:30:00
    int durationS;       // the time label's duration half
    int shownW, shownH;  // the picture in the 641x480 video area
};

// S:'s clips of the long sample card, first in its list. A picture larger
// than the video area is shown whole, shrunk to its width.
const ClipCase kLongClips[] = {
    {"REC 09:30:00, MPEG-4 640x480", 0, 0, 12, 640, 480},
    {"INFI 09:30:12, MPEG-4 320x240", 1, 12, 20, 320, 240},
    {"INFI 09:30:32, MPEG-4 1280x720, 10 fps", 2, 32, 9, 641, 361},
    {"INFI 09:30:41, H.263 352x288", 3, 41, 12, 352, 288},
    {"EVT 09:30:53, MPEG-4 640x480", 4, 53, 12, 640, 480},
};

}  // namespace

TEST(ProgramPlaybackFromOutside, SeekPauseAndStepOnEverySampleClip) {
    Program p('S', 5);
    ASSERT_EQ(p.start().code, 0) << p.start().out;
    for (const ClipCase& c : kLongClips) {
        SCOPED_TRACE(c.name);
        const int durationMs = c.durationS * 1000;
        // The clip before stands paused at its start (the first: nothing
        // opened yet), so the thumb leaving the start is this clip playing.
        // It is paused as soon as it is seen to play.
        ASSERT_EQ(
            Drive("dblclick-row " + T() + Id(IDC_PLAYLIST) + " --row " + std::to_string(c.row))
                .code,
            0);
        ASSERT_TRUE(PlayingOn());
        Press(IDC_PLAY_PAUSE);
        // Paused: the thumb and the labels stand still.
        Thumb paused;
        ASSERT_TRUE(Settled(&paused));
        const Labels atPause = DatedLabels(c.startSecond);
        EXPECT_EQ(atPause.duration, c.durationS) << atPause.time;
        EXPECT_EQ(ReadList().selected, c.row);
        const uitest::Picture atPausePicture = VideoArea();
        EXPECT_TRUE(ShowsAPicture(atPausePicture)) << "no picture while paused";
        ExpectPictureExtent(atPausePicture, c.shownW, c.shownH);
        Sleep(1000);
        EXPECT_EQ(ReadThumb().edge, paused.edge);
        EXPECT_FALSE(Differ(VideoArea(), atPausePicture)) << "the paused picture changed";
        const Labels later = ReadLabels();
        EXPECT_EQ(later.time, atPause.time);
        EXPECT_EQ(later.date, atPause.date);
        EXPECT_NEAR(DateSecond(atPause.date), c.startSecond + atPause.position, 1) << atPause.date;

        // Seek: a click on the slider 300 ms past a whole second. A seek
        // from the slider lands on the key frame nearest its target, and the
        // card's clips have one every second (FFmpeg's -g is the frame
        // rate), so it lands on that second, and the clip stays paused. The
        // second is the one of 1 .. duration-1 farthest from the pause, so
        // that the sought picture lies at least half a second from the
        // paused one (neighbouring pictures of a slow source can look alike),
        // and a second back from it is still in the clip.
        const double pausedMs = ThumbMs(paused, durationMs);
        int keyMs = 1000;
        for (int k = 2; k < c.durationS; ++k)
            if (std::fabs(k * 1000 - pausedMs) > std::fabs(keyMs - pausedMs)) keyMs = k * 1000;
        ASSERT_TRUE(ClickSlider(paused, double(keyMs + 300) / durationMs));
        Labels afterSeek;
        ASSERT_TRUE(PollFor(
            [&] {
                afterSeek = ReadLabels();
                return afterSeek.position == keyMs / 1000;
            },
            kBound))
            << afterSeek.time;
        Thumb sought;
        ASSERT_TRUE(Settled(&sought));
        // The thumb is read in whole pixels of the track, and the slider's
        // range is the clip's duration, up to 100 ms more than the label's
        // whole seconds (the sound runs on past the last picture).
        const double pixelMs = double(durationMs + 100) / double(sought.travel);
        const double thumbSlack = 2 * pixelMs + 100.0 * keyMs / durationMs;
        EXPECT_NEAR(ThumbMs(sought, durationMs), keyMs, thumbSlack);
        // The picture follows the seek: the key frame there replaces the
        // one shown at the pause (unless the pause fell on that very
        // frame), and stays while paused.
        const bool samePlace = std::fabs(ThumbMs(paused, durationMs) - keyMs) < 2 * thumbSlack;
        uitest::Picture soughtPicture;
        EXPECT_TRUE(PollFor(
            [&] {
                soughtPicture = VideoArea();
                return ShowsAPicture(soughtPicture) &&
                       (samePlace || Differ(soughtPicture, atPausePicture));
            },
            kBound))
            << "the picture did not follow the seek";
        Sleep(1000);
        EXPECT_EQ(ReadThumb().edge, sought.edge);
        EXPECT_FALSE(Differ(VideoArea(), soughtPicture)) << "the picture changed after the seek";
        const Labels dated = DatedLabels(c.startSecond);
        EXPECT_EQ(dated.position, keyMs / 1000) << dated.time;
        EXPECT_NEAR(DateSecond(dated.date), c.startSecond + dated.position, 1) << dated.date;

        // The keys step the position 100 ms on or back from where the seek
        // put it, and show the picture there, the last one not after it.
        // (Which picture is shown is read from the pictures themselves by
        // the step test from outside, on clips whose pictures carry their
        // number.)
        const int rightMs = keyMs + 100;
        const int leftMs = keyMs;
        struct Step {
            const char* key;
            int expectedMs;
        };
        const Step steps[] = {{"RIGHT", rightMs}, {"LEFT", leftMs}};
        for (const Step& st : steps) {
            SCOPED_TRACE(st.key);
            Drive("key " + T() + Id(IDC_SEEK_SLIDER) + " " + st.key);
            Labels afterKey;
            Thumb stepped;
            EXPECT_TRUE(PollFor(
                [&] {
                    afterKey = ReadLabels();
                    stepped = ReadThumb();
                    return afterKey.position == st.expectedMs / 1000 &&
                           std::fabs(ThumbMs(stepped, durationMs) - st.expectedMs) <= thumbSlack;
                },
                kBound))
                << afterKey.time << ", thumb at " << ThumbMs(stepped, durationMs) << " ms";
            EXPECT_TRUE(ShowsAPicture(VideoArea())) << "no picture after the key";
            ASSERT_TRUE(Settled(&stepped));
            EXPECT_NEAR(ThumbMs(stepped, durationMs), st.expectedMs, thumbSlack);
        }

        // Left at its start: the next clip's thumb leaving it shows that
        // clip playing.
        ASSERT_TRUE(ClickSlider(sought, 0.0));
        ASSERT_TRUE(PollFor([&] { return ReadThumb().edge == 0; }, kBound));
    }
    p.CloseWithX();
}

// One clip played again from its start at each speed of the Faster and
// Slower buttons, paused each time as soon as it is seen playing.
TEST(ProgramPlaybackFromOutside, SpeedButtonsPlayTheClipOnAtEachSpeed) {
    Program p('S', 5);
    ASSERT_EQ(p.start().code, 0) << p.start().out;
    ASSERT_EQ(Drive("dblclick-row " + T() + Id(IDC_PLAYLIST) + " --row 1").code, 0);
    ASSERT_TRUE(PlayingOn());
    Press(IDC_PLAY_PAUSE);
    Thumb sought;
    ASSERT_TRUE(Settled(&sought));
    // Played again from the start at each speed the buttons give: the
    // label names it and the clip plays on.
    struct Speed {
        int faster, slower;
        const char* label;
    };
    const Speed speeds[] = {{1, 0, "1.5x"}, {1, 0, "2x"}, {0, 2, "1x"}, {0, 1, "0.5x"}};
    for (const Speed& sp : speeds) {
        SCOPED_TRACE(sp.label);
        for (int i = 0; i < sp.faster; ++i) Press(IDC_FASTER);
        for (int i = 0; i < sp.slower; ++i) Press(IDC_SLOWER);
        EXPECT_TRUE(SpeedLabelIs(sp.label)) << Label(IDC_SPEED_LABEL);
        ASSERT_TRUE(ClickSlider(sought, 0.0));
        ASSERT_TRUE(PollFor([&] { return ReadThumb().edge == 0; }, kBound));
        Press(IDC_PLAY_PAUSE);
        EXPECT_TRUE(PlayingOn());
        Press(IDC_PLAY_PAUSE);
        Thumb rest;
        ASSERT_TRUE(Settled(&rest));
    }
}

// The pace of a playing clip: the slope of the thumb's place (clip ms)
// against the wall clock, fitted over a window to reads about 100 ms apart
// (each read alone is a position report and a pixel off). False when a
// read fails. `endMs` gets the place at the window's end.
bool Pace(int durationMs, DWORD windowMs, double* pace, double* endMs) {
    double n = 0, st = 0, sm = 0, stt = 0, stm = 0;
    const DWORD t0 = GetTickCount();
    for (;;) {
        const Thumb t = ReadThumb();
        if (!t.ok) return false;
        const double x = double(t.at - t0), y = ThumbMs(t, durationMs);
        n += 1;
        st += x;
        sm += y;
        stt += x * x;
        stm += x * y;
        *endMs = y;
        if (t.at - t0 >= windowMs) break;
        Sleep(100);
    }
    const double d = n * stt - st * st;
    if (n < 5 || d <= 0) return false;
    *pace = (n * stm - st * sm) / d;
    return true;
}

// A clip started at a speed runs at it, on S:'s second clip (20 s, the
// lightest to decode at twice the speed): long enough that the windows of
// the measures stay inside the clip. The dialog sets the speed once the
// clip plays: the wave output first plays out what it holds at the speed
// before, then opens again at the new rate, empty, and the clock waits
// while it fills; each window starts once the clip has played on a while
// after that.
//
// The clock is the sound's, and a machine loaded far beyond its cores
// starves the sound's way out: measured with eight busy loops beside a
// test run, clips ran at 0.7 to 0.8 of their speed, evenly. So each speed is
// held against the pace of the same clip at 1x measured just before it, and
// no clip runs faster than its speed.
TEST(ProgramPlaybackFromOutside, AClipStartedAtASpeedRunsAtIt) {
    struct Case {
        int faster, slower;  // presses from 1x
        const char* label;
        double rate;
        int backFaster, backSlower;  // presses back to 1x
    };
    const Case oneX = {0, 0, "1x", 1.0, 0, 0};
    const Case cases[] = {oneX, {2, 0, "2x", 2.0, 0, 2}, oneX, {0, 3, "0.5x", 0.5, 1, 0}};
    const ClipCase& clip = kLongClips[1];
    const int durationMs = clip.durationS * 1000;
    const DWORD kWindowMs = 3000;
    Program p('S', 5);
    ASSERT_EQ(p.start().code, 0) << p.start().out;
    double reference = 0;  // the last pace at 1x
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (int i = 0; i < c.faster; ++i) Press(IDC_FASTER);
        for (int i = 0; i < c.slower; ++i) Press(IDC_SLOWER);
        ASSERT_TRUE(SpeedLabelIs(c.label));
        ASSERT_EQ(
            Drive("dblclick-row " + T() + Id(IDC_PLAYLIST) + " --row " + std::to_string(clip.row))
                .code,
            0);
        ASSERT_TRUE(PlayingOn());
        const double seenMs = ThumbMs(ReadThumb(), durationMs);
        ASSERT_TRUE(
            PollFor([&] { return ThumbMs(ReadThumb(), durationMs) >= seenMs + 1500; }, kBound));
        double pace = 0, endMs = 0;
        ASSERT_TRUE(Pace(durationMs, kWindowMs, &pace, &endMs));
        Press(IDC_PLAY_PAUSE);
        // Short of the clip's last 300 ms, where the thumb stops.
        ASSERT_LT(endMs, durationMs - 300.0) << "the window ran to the clip's end";
        std::printf("%s: %.2f ms of clip a ms\n", c.label, pace);
        // Never faster than its speed (a tenth more for the clock's
        // corrections and the fit).
        EXPECT_LT(pace, 1.1 * c.rate) << "faster than " << c.label;
        EXPECT_GT(pace, 0.1 * c.rate) << "the clip stands";
        if (c.rate == 1.0) {
            reference = pace;
        } else {
            // The speeds lie a factor of two from 1x: a third below the
            // speed to half above it still tells them from 1x, and leaves
            // room for the load's changes between the two measures.
            ASSERT_GT(reference, 0.0);
            const double ratio = pace / reference;
            EXPECT_GT(ratio, c.rate * 2 / 3) << pace << " against " << reference << " at 1x";
            EXPECT_LT(ratio, c.rate * 1.5) << pace << " against " << reference << " at 1x";
        }
        // Back to its start for the next row's first look.
        Thumb rest;
        ASSERT_TRUE(Settled(&rest));
        ASSERT_TRUE(ClickSlider(rest, 0.0));
        ASSERT_TRUE(PollFor([&] { return ReadThumb().edge == 0; }, kBound));
        for (int i = 0; i < c.backFaster; ++i) Press(IDC_FASTER);
        for (int i = 0; i < c.backSlower; ++i) Press(IDC_SLOWER);
        ASSERT_TRUE(SpeedLabelIs("1x"));
    }
}
