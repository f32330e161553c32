/*
 * Checks the pure geometry and timing helpers behind the themed slider, scroll bar, arrow
 * auto-repeat and radio groups. Each test runs a table of named cases, and the case name is
 * streamed into every failed expectation. TrackAxis values built by the local helpers feed
 * TrackCentreForPos, TrackPosForPoint, TrackDragEdge and the scroll layout, so one axis
 * description serves both drawing and hit testing. The arrow repeat is checked twice: once as
 * single RepeatAction values, then by FakeTimers replaying those actions against a millisecond
 * clock, so the timer ids one call hands out come back into the next call.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "ThemeClass/controls/ThemeRadioGroup.h"
#include "ThemeClass/controls/ThemeTrack.h"

using skin::TrackAxis;

namespace {

// Builds a slider axis where the thumb may travel the whole extent, with no lead or tail reserved
// at either end; the other TrackAxis fields keep their defaults.
TrackAxis Slider(int extent, int thumb, int lo, int hi) {
    TrackAxis a;
    a.extent = extent;
    a.thumb = thumb;
    a.rangeMin = lo;
    a.rangeMax = hi;
    return a;
}

// A scroll bar axis reserves the same arrow length at both ends (lead and tail), so the thumb
// travels only over extent - 2 * arrow.
TrackAxis Scroll(int extent, int thumb, int arrow, int lo, int hi) {
    TrackAxis a = Slider(extent, thumb, lo, hi);
    a.lead = arrow;
    a.tail = arrow;
    return a;
}

}  // namespace

TEST(TrackGeometry, CentreForPosition) {
    struct Case {
        const char* name;
        TrackAxis axis;
        int pos;
        int want;
    };
    // In "slider middle" the thumb centre runs from thumb/2 = 10 to 220 - 10 = 210, a 200-pixel
    // span, and 50 of 0..100 lands at 10 + 100 = 110. In "scroll 240 middle" each arrow takes 20,
    // leaving 200 - 20 = 180 of travel that starts at 20 + 10 = 30, so 50 gives 30 + 90 = 120.
    // "truncated toward zero" is 103 * 1 / 3 = 34.33, giving 34. An empty or reversed range, or a
    // track shorter than the thumb, yields 0 instead of a division by zero. The INT_MIN..INT_MAX
    // row needs the range width handled without int overflow.
    const Case cases[] = {
        {"slider middle", Slider(220, 20, 0, 100), 50, 110},
        {"slider start", Slider(220, 20, 0, 100), 0, 10},
        {"slider end", Slider(220, 20, 0, 100), 100, 210},
        {"slider offset range", Slider(220, 20, -50, 50), 0, 110},
        {"truncated toward zero", Slider(103, 0, 0, 3), 1, 34},
        {"above the range draws at the end", Slider(220, 20, 0, 100), 150, 210},
        {"below the range draws at the start", Slider(220, 20, 0, 100), -7, 10},
        {"empty range", Slider(220, 20, 5, 5), 5, 0},
        {"reversed range", Slider(220, 20, 10, 0), 5, 0},
        {"track shorter than the thumb", Slider(10, 20, 0, 100), 50, 0},
        {"track as long as the thumb", Slider(20, 20, 0, 100), 50, 10},
        {"whole int range", Slider(220, 20, INT_MIN, INT_MAX), INT_MAX, 210},
        {"scroll 240 middle", Scroll(240, 20, 20, 0, 100), 50, 120},
        {"scroll 240 start", Scroll(240, 20, 20, 0, 100), 0, 30},
        {"scroll 240 end", Scroll(240, 20, 20, 0, 100), 100, 210},
        {"scroll with no track", Scroll(50, 20, 20, 0, 100), 50, 0},
    };
    // The loop has no row index, so the case name streamed after the expectation is what
    // identifies a failing row.
    for (const Case& c : cases) EXPECT_EQ(c.want, skin::TrackCentreForPos(c.axis, c.pos)) << c.name;
}

TEST(TrackGeometry, PositionForPoint) {
    struct Case {
        const char* name;
        TrackAxis axis;
        int point;
        int want;
    };
    // This is the inverse of the centre mapping. "click at the middle" maps 110 back to (110 - 10)
    // * 100 / 200 = 50, and "scroll middle" maps 120 to (120 - 30) * 100 / 180 = 50. Points beyond
    // the travel clamp to the range ends. With no travel (an empty range, a thumb as wide as or
    // wider than the bar, a scroll bar with no track) the result is rangeMin, so "empty range away
    // from 0" gives 7 and "thumb wider than the bar" gives 30.
    const Case cases[] = {
        {"click at 10", Slider(220, 20, 0, 100), 10, 0},
        {"click at 210", Slider(220, 20, 0, 100), 210, 100},
        {"click at the middle", Slider(220, 20, 0, 100), 110, 50},
        {"left of the track", Slider(220, 20, 0, 100), -40, 0},
        {"right of the track", Slider(220, 20, 0, 100), 500, 100},
        {"offset range", Slider(220, 20, 10, 20), 210, 20},
        {"empty range", Slider(220, 20, 0, 0), 100, 0},
        {"empty range away from 0 stays in it", Slider(220, 20, 7, 7), 100, 7},
        {"thumb as wide as the bar", Slider(20, 20, 0, 100), 15, 0},
        {"thumb wider than the bar", Slider(10, 20, 30, 100), 15, 30},
        {"far outside a wide range", Slider(220, 20, INT_MIN, INT_MAX), INT_MAX, INT_MAX},
        {"scroll middle", Scroll(240, 20, 20, 0, 100), 120, 50},
        {"scroll over the previous arrow", Scroll(240, 20, 20, 0, 100), 5, 0},
        {"scroll over the next arrow", Scroll(240, 20, 20, 0, 100), 235, 100},
        {"scroll with no track", Scroll(60, 20, 20, 0, 100), 30, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, skin::TrackPosForPoint(c.axis, c.point)) << c.name;
}

TEST(TrackGeometry, DragEdgeStaysOnTheTrack) {
    struct Case {
        const char* name;
        TrackAxis axis;
        int point;
        int want;
    };
    // TrackDragEdge returns the leading edge of a thumb centred on the pointer: 110 - 20/2 = 100.
    // That edge is clamped to lead..extent - tail - thumb, which is 0..200 for the slider and
    // 20..200 for the 240-pixel scroll bar. When that interval is empty, as for Scroll(50) where
    // it is 20..10, the lead bound wins and the edge stays at 20.
    const Case cases[] = {
        {"slider middle", Slider(220, 20, 0, 100), 110, 100},
        {"slider left of the bar", Slider(220, 20, 0, 100), -50, 0},
        {"slider right of the bar", Slider(220, 20, 0, 100), 400, 200},
        {"scroll cannot cover the previous arrow", Scroll(240, 20, 20, 0, 100), 0, 20},
        {"scroll cannot cover the next arrow", Scroll(240, 20, 20, 0, 100), 239, 200},
        {"scroll with no room keeps after the arrow", Scroll(50, 20, 20, 0, 100), 40, 20},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, skin::TrackDragEdge(c.axis, c.point)) << c.name;
}

TEST(TrackGeometry, PageAndLineSteps) {
    struct Page {
        const char* name;
        int pos, under, page, hi, want;
    };
    // TrackPageStep moves one page toward the point under the pointer. From 40, a pointer at 80
    // gives 50 and a pointer at 10 gives 30; a pointer right on the position also adds a page. The
    // result is held to lo..hi (0 and 100 here), and the INT_MAX - 1 row needs that sum clamped
    // without overflowing.
    const Page pages[] = {
        {"right of the thumb capped", 95, 99, 10, 100, 100},
        {"left of the thumb floored", 5, 0, 10, 100, 0},
        {"right in the middle", 40, 80, 10, 100, 50},
        {"left in the middle", 40, 10, 10, 100, 30},
        {"on the thumb goes up", 40, 40, 10, 100, 50},
        {"no overflow near INT_MAX", INT_MAX - 1, INT_MAX, 10, INT_MAX, INT_MAX},
    };
    for (const Page& c : pages)
        EXPECT_EQ(c.want, skin::TrackPageStep(c.pos, c.under, c.page, 0, c.hi)) << c.name;

    struct Line {
        const char* name;
        int pos, line;
        bool up;
        bool moved;
        int want;
    };
    // TrackLineStep changes the position in place, subtracting the line when up is true and adding
    // it otherwise, clamped to 0..100. In these rows it returns false exactly when the position
    // already sits at the bound it moves toward, so the caller can tell that nothing moved.
    const Line lines[] = {
        {"up one", 5, 1, true, true, 4},
        {"up floored", 2, 5, true, true, 0},
        {"up at the minimum does nothing", 0, 1, true, false, 0},
        {"down one", 5, 1, false, true, 6},
        {"down capped", 98, 5, false, true, 100},
        {"down at the maximum does nothing", 100, 1, false, false, 100},
    };
    for (const Line& c : lines) {
        // A copy is needed because the function writes through the pointer and the table is const.
        int pos = c.pos;
        EXPECT_EQ(c.moved, skin::TrackLineStep(&pos, c.line, c.up, 0, 100)) << c.name;
        EXPECT_EQ(c.want, pos) << c.name;
    }
}

TEST(TrackGeometry, StripFrameWidthNeverDividesByZero) {
    // The strip width is divided by the frame count (80 / 4 = 20). A count of 1 or less, including
    // 0 and negatives, gives the whole width instead of a division by zero or a negative width.
    EXPECT_EQ(20, skin::StripFrameWidth(80, 4));
    EXPECT_EQ(80, skin::StripFrameWidth(80, 1));
    EXPECT_EQ(80, skin::StripFrameWidth(80, 0));
    EXPECT_EQ(80, skin::StripFrameWidth(80, -3));
}

TEST(ArrowRepeat, PressWaitRepeatAndStop) {
    using skin::RepeatAction;
    struct Step {
        const char* name;
        RepeatAction got;
        bool step;
        bool up;
        unsigned kill0, kill1, start, ms;
    };
    // Each row is one decision of the repeat state machine. A press steps at once and starts a 500
    // ms timer: 1128 for the previous arrow, 1130 for the next. When that timer fires while the
    // button is held, the machine steps, kills it and starts a 50 ms timer with the following id;
    // that second timer just steps and keeps running. A release or a lost hold kills both of that
    // arrow's timers without stepping, and an id the machine never started does nothing. Zero in
    // kill or start means no timer.
    const Step steps[] = {
        {"prev press steps at once", skin::RepeatOnPress(true), true, true, 0, 0, 1128, 500},
        {"next press", skin::RepeatOnPress(false), true, false, 0, 0, 1130, 500},
        {"first delay over: step and repeat", skin::RepeatOnTimer(1128, true), true, true, 1128, 0,
         1129, 50},
        {"repeat steps", skin::RepeatOnTimer(1129, true), true, true, 0, 0, 0, 0},
        {"next first delay", skin::RepeatOnTimer(1130, true), true, false, 1130, 0, 1131, 50},
        {"next repeat", skin::RepeatOnTimer(1131, true), true, false, 0, 0, 0, 0},
        {"prev release", skin::RepeatOnRelease(true), false, false, 1128, 1129, 0, 0},
        {"next release", skin::RepeatOnRelease(false), false, false, 1130, 1131, 0, 0},
        {"capture lost during the delay", skin::RepeatOnTimer(1128, false), false, false, 1128,
         1129, 0, 0},
        {"capture lost while repeating", skin::RepeatOnTimer(1131, false), false, false, 1130, 1131,
         0, 0},
        {"someone else's timer", skin::RepeatOnTimer(7, true), false, false, 0, 0, 0, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.step, s.got.step) << s.name;
        // The direction only matters when a step happens, so rows without a step leave it
        // unchecked.
        if (s.step) {
            EXPECT_EQ(s.up, s.got.up) << s.name;
        }
        EXPECT_EQ(s.kill0, s.got.kill[0]) << s.name;
        EXPECT_EQ(s.kill1, s.got.kill[1]) << s.name;
        EXPECT_EQ(s.start, s.got.start) << s.name;
        EXPECT_EQ(s.ms, s.got.startMs) << s.name;
    }
}

TEST(RadioGroup, OthersUpToTheNextGroupStart) {
    struct Case {
        const char* name;
        std::vector<bool> starts;
        int self;
        std::vector<int> want;
    };
    // A group runs from the nearest start flag at or before self up to the control just before the
    // next start, and the result lists the other members in index order. In "second group",
    // control 3's group starts at 2 and ends at 4, the end of the list. With no start at all the
    // group begins at index 0. A control followed directly by another start is alone, and an index
    // outside the list gives nothing.
    const Case cases[] = {
        {"first of three", {true, false, false, true}, 0, {1, 2}},
        {"middle of three", {true, false, false, true}, 1, {0, 2}},
        {"last of three, next group untouched", {true, false, false, true, false}, 2, {0, 1}},
        {"second group", {true, false, true, false, false}, 3, {2, 4}},
        {"no group start at all", {false, false, false}, 2, {0, 1}},
        {"alone in its group", {true, true, true}, 1, {}},
        {"out of the list", {true, false}, 5, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, skin::RadioGroupOthers(c.starts, c.self)) << c.name;
}

TEST(ScrollLayout, PartsAlongTheBar) {
    using skin::Rect;
    skin::ScrollSizes sq;  // every part 20 x 20
    sq.thumbH = 20;
    skin::ScrollSizes tall;  // default thumb 20 x 30, arrows 20 x 20
    struct Case {
        const char* name;
        Rect client;
        bool vertical;
        skin::ScrollSizes sizes;
        int lo, hi, pos;
        Rect prev, next, thumb;
    };
    // In "240 wide, middle" the arrows occupy 0..20 and 220..240, and position 50 puts the thumb
    // centre at 20 + 10 + 90 = 120, so the thumb spans 110..130. Positions outside lo..hi are
    // drawn at the nearer end. Across the bar each part is centred: in a 40-pixel-tall bar the
    // 20-pixel arrows sit at 10..30 and the 30-pixel thumb at 5..35. On a vertical bar the thumb's
    // height is its length along the bar, so at the maximum of a 250-pixel bar it ends at 250 - 20
    // = 230.
    const Case cases[] = {
        {"240 wide, middle: thumb centre at 120",
         {0, 0, 240, 20},
         false,
         sq,
         0,
         100,
         50,
         {0, 0, 20, 20},
         {220, 0, 240, 20},
         {110, 0, 130, 20}},
        {"at the minimum the thumb touches the previous arrow",
         {0, 0, 240, 20},
         false,
         sq,
         0,
         100,
         0,
         {0, 0, 20, 20},
         {220, 0, 240, 20},
         {20, 0, 40, 20}},
        {"at the maximum the next arrow",
         {0, 0, 240, 20},
         false,
         sq,
         0,
         100,
         100,
         {0, 0, 20, 20},
         {220, 0, 240, 20},
         {200, 0, 220, 20}},
        {"beyond the maximum is drawn at it",
         {0, 0, 240, 20},
         false,
         sq,
         0,
         100,
         250,
         {0, 0, 20, 20},
         {220, 0, 240, 20},
         {200, 0, 220, 20}},
        {"below the minimum is drawn at it",
         {0, 0, 240, 20},
         false,
         sq,
         0,
         100,
         -30,
         {0, 0, 20, 20},
         {220, 0, 240, 20},
         {20, 0, 40, 20}},
        {"parts centred across a taller bar",
         {0, 0, 240, 40},
         false,
         tall,
         0,
         100,
         50,
         {0, 10, 20, 30},
         {220, 10, 240, 30},
         {110, 5, 130, 35}},
        {"vertical: previous on top, next at the bottom",
         {0, 0, 20, 240},
         true,
         sq,
         0,
         100,
         50,
         {0, 0, 20, 20},
         {0, 220, 20, 240},
         {0, 110, 20, 130}},
        {"vertical thumb uses its height",
         {0, 0, 40, 250},
         true,
         tall,
         0,
         100,
         100,
         {10, 0, 30, 20},
         {10, 230, 30, 250},
         {10, 200, 30, 230}},
    };
    for (const Case& c : cases) {
        const skin::ScrollParts p =
            skin::LayoutScroll(c.client, c.vertical, c.sizes, c.lo, c.hi, c.pos);
        EXPECT_EQ(c.prev, p.prev) << c.name;
        EXPECT_EQ(c.next, p.next) << c.name;
        EXPECT_EQ(c.thumb, p.thumb) << c.name;
    }
}

TEST(ScrollLayout, DraggedThumbNeverCoversAnArrow) {
    using skin::Rect;
    skin::ScrollSizes sq;
    sq.thumbH = 20;
    struct Case {
        const char* name;
        bool vertical;
        int point;
        Rect want;
    };
    // ScrollDragThumb centres the thumb on the pointer and clamps it between the arrows. A point
    // of 100 gives 90..110, and any point at or past an arrow leaves the thumb touching that
    // arrow: 20..40 or 200..220 in a 240-pixel bar. On the vertical client the point is read along
    // y.
    const Case cases[] = {
        {"in the middle", false, 100, {90, 0, 110, 20}},
        {"over the previous arrow", false, 3, {20, 0, 40, 20}},
        {"left of the bar", false, -500, {20, 0, 40, 20}},
        {"over the next arrow", false, 238, {200, 0, 220, 20}},
        {"far right", false, 5000, {200, 0, 220, 20}},
        {"vertical, over the top arrow", true, 0, {0, 20, 20, 40}},
        {"vertical, under the bottom arrow", true, 400, {0, 200, 20, 220}},
    };
    for (const Case& c : cases) {
        const Rect client = c.vertical ? Rect{0, 0, 20, 240} : Rect{0, 0, 240, 20};
        EXPECT_EQ(c.want, skin::ScrollDragThumb(client, c.vertical, sq, c.point)) << c.name;
    }
}

TEST(ScrollLayout, ArrowCaptionsAreDoubleByteTriangles) {
    // The captions are compared byte for byte, so each value of the flag must return exactly these
    // two-byte strings.
    EXPECT_STREQ("\xA2\xB7", skin::ScrollPrevCaption(false));
    EXPECT_STREQ("\xA2\xB9", skin::ScrollNextCaption(false));
    EXPECT_STREQ("\xA1\xE2", skin::ScrollPrevCaption(true));
    EXPECT_STREQ("\xA1\xE4", skin::ScrollNextCaption(true));
}

namespace {

// The window's timers on a clock the test moves: a timer started at t with
// period p fires at t + p, t + 2p... until it is killed; starting a running
// id again restarts it.
class FakeTimers {
public:
    // The current millisecond. The test advances it by hand, and each timer's due time must equal
    // it exactly to fire.
    unsigned now = 0;
    // Mirrors what the window does with a RepeatAction. It first kills the listed ids (zero means
    // none), then steps the position one line within 0..100 and records the time of every step
    // that actually moved. Last it starts the requested timer at now + startMs, killing any
    // running timer with that id first so that a start restarts it.
    void Apply(const skin::RepeatAction& a, int* pos, std::vector<unsigned>* moves) {
        for (unsigned k : a.kill)
            if (k) Kill(k);
        if (a.step && skin::TrackLineStep(pos, 1, a.up, 0, 100)) moves->push_back(now);
        if (a.start) {
            Kill(a.start);
            timers_.push_back({a.start, now + a.startMs, a.startMs});
        }
    }
    // The ids due now, in the order they were started.
    std::vector<unsigned> Due() {
        std::vector<unsigned> ids;
        // Each due timer is rescheduled one period later before its id is returned, so a timer the
        // caller then kills is simply removed, and one it keeps fires again.
        for (Timer& t : timers_)
            if (t.due == now) {
                ids.push_back(t.id);
                t.due += t.period;
            }
        return ids;
    }
    bool Running(unsigned id) const {
        for (const Timer& t : timers_)
            if (t.id == id) return true;
        return false;
    }
    size_t Count() const { return timers_.size(); }

private:
    struct Timer {
        unsigned id, due, period;
    };
    // Removes every entry with the id. The i-- steps back so the element shifted into slot i is
    // checked as well; at i = 0 the unsigned wrap is undone by the loop's ++i.
    void Kill(unsigned id) {
        for (size_t i = 0; i < timers_.size(); ++i)
            if (timers_[i].id == id) timers_.erase(timers_.begin() + static_cast<long>(i--));
    }
    std::vector<Timer> timers_;
};

// A time past the 3000 ms the clock test runs, so a release or capture loss marked with it never
// happens.
constexpr unsigned kNever = 1u << 30;

}  // namespace

TEST(ArrowRepeat, OnAClock) {
    struct Case {
        const char* name;
        bool prev;
        int startPos;
        unsigned releaseAt;      // the arrow's own button-up
        unsigned captureLostAt;  // cancel mode, capture taken: no button-up follows
        std::vector<unsigned> moves;
    };
    // Each run presses at time 0, then for every millisecond handles the release first and
    // afterwards feeds each due timer to RepeatOnTimer, with held false from captureLostAt on.
    // "held" steps at 0, at 500 when the first delay ends, then every 50 ms until the release at
    // 720. Because the release comes before the timers of the same millisecond, a release at 549
    // stops the 550 step. Starting at 2, the steps at 0 and 500 reach the minimum, and later timer
    // steps move nothing and are not recorded. A lost capture is only noticed when the next timer
    // fires, which then kills both timers without stepping.
    const Case cases[] = {
        {"a click steps once", true, 50, 120, kNever, {0}},
        {"held: at once, after 500 ms, then every 50 ms",
         true,
         50,
         720,
         kNever,
         {0, 500, 550, 600, 650, 700}},
        {"next arrow the same", false, 50, 610, kNever, {0, 500, 550, 600}},
        {"released just before the repeat", true, 50, 549, kNever, {0, 500}},
        {"no step at the minimum", true, 2, 2000, kNever, {0, 500}},
        {"no step at the maximum", false, 99, 2000, kNever, {0}},
        {"capture lost while repeating stops it", true, 50, kNever, 580, {0, 500, 550}},
        {"capture lost during the first delay", true, 50, kNever, 200, {0}},
        {"capture lost at the moment of a repeat", false, 50, kNever, 600, {0, 500, 550}},
    };
    for (const Case& c : cases) {
        FakeTimers clock;
        int pos = c.startPos;
        std::vector<unsigned> moves;
        clock.Apply(skin::RepeatOnPress(c.prev), &pos, &moves);
        bool released = false;
        for (clock.now = 1; clock.now <= 3000; ++clock.now) {
            if (clock.now == c.releaseAt) {
                clock.Apply(skin::RepeatOnRelease(c.prev), &pos, &moves);
                released = true;
            }
            const bool held = !released && clock.now < c.captureLostAt;
            for (unsigned id : clock.Due())
                clock.Apply(skin::RepeatOnTimer(id, held), &pos, &moves);
        }
        EXPECT_EQ(c.moves, moves) << c.name;
        // Every path, whether release or lost capture, must end with both of the arrow's timers
        // killed, so no timer may be left at the end of the run.
        EXPECT_EQ(0u, clock.Count()) << c.name << ": a timer still runs";
        EXPECT_FALSE(clock.Running(c.prev ? skin::kTimerPrevRepeat : skin::kTimerNextRepeat))
            << c.name;
    }
}
