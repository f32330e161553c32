/*
 * Checks the border hit testing and rectangle arithmetic used to resize a window by dragging its
 * border. HitTestBorder gives a zone for a client point: 0 inside; 1 to 4 for left, top, right and
 * bottom; 5 to 8 for top-left, top-right, bottom-left and bottom-right. HitTestZone does the same
 * for a screen point against the window rectangle. TrackResize, ResizeByDelta and ClampToLimits
 * move the edges a zone names while keeping the size inside SizeLimits.
 */
#include <gtest/gtest.h>

#include <string>

#include "ThemeClass/dialog/ThemeResize.h"

using skin::Rect;

namespace {
std::string Show(const Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}
}  // namespace

TEST(HitTestBorder, ClientOf300By200) {
    struct Case {
        int x, y, zone;
    };
    // With a 7-pixel border on 300 x 200, x 0..7 is the left band and 293..300 the right, and y
    // 0..7 is the top band and 193..200 the bottom. A point in two bands is a corner. A negative
    // coordinate is in no band, so (5, -50) counts only as left.
    const Case cases[] = {
        {3, 3, 5},
        {7, 100, 1},
        {8, 100, 0},
        {296, 196, 8},
        {150, 0, 2},
        {0, 0, 5},
        {7, 7, 5},
        {8, 7, 2},
        {293, 0, 6},
        {300, 7, 6},
        {292, 100, 0},
        {293, 100, 3},
        {0, 193, 7},
        {7, 200, 7},
        {150, 193, 4},
        {150, 192, 0},
        {300, 200, 8},
        {150, 150, 0},
        // Edge tests look at one coordinate only: far outside still counts.
        {-50, -50, 0},
        {5, -50, 1},
        {-50, 5, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.zone, skin::HitTestBorder(c.x, c.y, 300, 200, 7))
            << "(" << c.x << "," << c.y << ")";
    }
}

TEST(HitTestZone, WindowRectangleInScreenCoordinates) {
    const Rect w{100, 50, 400, 250};
    // The screen point is first made relative to the window's top-left. (103, 53) becomes (3, 3),
    // a top-left hit, and (400, 150) becomes (300, 100), on the right edge.
    EXPECT_EQ(5, skin::HitTestZone(w, 103, 53, 7));
    EXPECT_EQ(8, skin::HitTestZone(w, 396, 246, 7));
    EXPECT_EQ(0, skin::HitTestZone(w, 250, 150, 7));
    EXPECT_EQ(3, skin::HitTestZone(w, 400, 150, 7));
}

TEST(TrackResize, EachZoneClampedByItsOwnLimits) {
    const Rect r{100, 100, 400, 300};  // 300 x 200
    const skin::SizeLimits lim;        // 50..4000
    struct Case {
        const char* name;
        int zone, dx, dy;
        Rect want;
    };
    // Only the edges the zone names move, so dy is ignored for the left edge. When a move would
    // leave the size outside 50..4000, the moving edge stops against the fixed one. Pushing left
    // in by 290 would leave 10 pixels, so left stops at 400 - 50 = 350; pulling it 5000 out stops
    // at 400 - 4000 = -3600.
    const Case cases[] = {
        {"zone 0 keeps the rectangle", 0, 40, 40, r},
        {"left edge in", 1, 20, 99, {120, 100, 400, 300}},
        {"left past the minimum stops at right - 50", 1, 290, 0, {350, 100, 400, 300}},
        {"left out past the maximum", 1, -5000, 0, {-3600, 100, 400, 300}},
        {"top down past the minimum", 2, 0, 190, {100, 250, 400, 300}},
        {"right in past the minimum", 3, -290, 0, {100, 100, 150, 300}},
        {"bottom out", 4, 0, 25, {100, 100, 400, 325}},
        {"bottom-right to 30 x 30 held at 50", 8, -270, -170, {100, 100, 150, 150}},
        {"bottom-right beyond 4000 wide", 8, 5000, 0, {100, 100, 4100, 300}},
        {"top-left moves both", 5, 10, 20, {110, 120, 400, 300}},
        {"top-right", 6, 10, -20, {100, 80, 410, 300}},
        {"bottom-left both clamped", 7, 400, -400, {350, 100, 400, 150}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Show(c.want), Show(skin::TrackResize(r, c.zone, c.dx, c.dy, lim))) << c.name;
    }
}

TEST(ClampToLimits, MovesTheFarEdges) {
    skin::SizeLimits lim;
    // Left and top stay, and right or bottom are set from them: 30 x 30 grows to 50 x 50, and a
    // width of 4990 is cut to 4000.
    EXPECT_EQ(Show({10, 10, 60, 60}), Show(skin::ClampToLimits({10, 10, 40, 40}, lim)));
    EXPECT_EQ(Show({10, 10, 4010, 60}), Show(skin::ClampToLimits({10, 10, 5000, 60}, lim)));
    lim.minWidth = 100;
    lim.maxHeight = 80;
    EXPECT_EQ(Show({0, 0, 100, 80}), Show(skin::ClampToLimits({0, 0, 20, 500}, lim)));
}

TEST(ResizeByDelta, Table) {
    const Rect r{0, 0, 300, 200};
    const skin::SizeLimits lim;
    struct Case {
        const char* name;
        int zone, dx, dy;
        bool applied;
        Rect want;
    };
    // ResizeByDelta reports whether it changed anything and leaves out untouched when it did not.
    // A zero delta, zone 0 or a zone beyond 8 does nothing, and a size below the minimum drops the
    // whole move. A size above the maximum is instead cut to that maximum and applied.
    const Case cases[] = {
        {"no delta", 8, 0, 0, false, r},
        {"zone 0", 0, 5, 5, false, r},
        {"unknown zone", 9, 5, 5, false, r},
        {"right grows", 3, 10, 0, true, {0, 0, 310, 200}},
        {"below the minimum is dropped", 3, -260, 0, false, r},
        {"above the maximum is cut", 4, 0, 9000, true, {0, 0, 300, 4000}},
        {"top-left", 5, -5, -6, true, {-5, -6, 300, 200}},
    };
    for (const Case& c : cases) {
        Rect out = r;
        EXPECT_EQ(c.applied, skin::ResizeByDelta(r, c.zone, c.dx, c.dy, lim, &out)) << c.name;
        EXPECT_EQ(Show(c.want), Show(out)) << c.name;
    }
}

TEST(GrowBorder, FifteenPixelsOutward) {
    const Rect r{100, 100, 200, 200};
    // The edges of the given zone move 15 pixels outward. Top-left takes left and top from 100 to
    // 85, bottom-right takes right and bottom to 215, and zone 0 leaves the rectangle as it is.
    EXPECT_EQ(Show({85, 85, 200, 200}), Show(skin::GrowBorder(r, 5)));
    EXPECT_EQ(Show({100, 100, 215, 215}), Show(skin::GrowBorder(r, 8)));
    EXPECT_EQ(Show(r), Show(skin::GrowBorder(r, 0)));
}
