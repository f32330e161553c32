// CRect under Windows: the portable suite, then the same operations against
// the system's own rectangle functions on many small random rectangles
// (small coordinates, so that overlaps, touching edges and empty or inverted
// rectangles are frequent).
#include "tests/classlib/afxgeom_test.cpp"

#include <random>

TEST(CRectWin32, AgreesWithTheSystem) {
    // A fixed seed makes any failing pair of rectangles come back on every run.
    std::mt19937 rng(949);
    std::uniform_int_distribution<int> coord(-6, 6);
    // Arguments are left, top, right, bottom, each from -6 to 6, so about half the rectangles are
    // inverted on an axis and many share an edge.
    auto random = [&] { return CRect(coord(rng), coord(rng), coord(rng), coord(rng)); };
    int failures = 0;
    // The loop stops after ten failures, so one wrong operation cannot flood the output with
    // thousands of reports.
    for (int i = 0; i < 20000 && failures < 10; ++i) {
        const CRect a = random(), b = random();
        const std::string where = "a=" + Str(a) + " b=" + Str(b);

        CRect ours;
        RECT sys;
        BOOL got = ours.IntersectRect(a, b);
        BOOL want = ::IntersectRect(&sys, &a, &b);
        // The result rectangle is compared even when both sides report no overlap, so ours must
        // leave the same empty rectangle the system does.
        if (!!got != !!want || !ours.EqualRect(&sys)) {
            ++failures;
            ADD_FAILURE() << "intersect " << where << ": " << Str(ours) << " vs " << Str(sys);
        }
        got = ours.UnionRect(a, b);
        want = ::UnionRect(&sys, &a, &b);
        if (!!got != !!want || !ours.EqualRect(&sys)) {
            ++failures;
            ADD_FAILURE() << "union " << where << ": " << Str(ours) << " vs " << Str(sys);
        }
        const POINT pt = {coord(rng), coord(rng)};
        // The point comes from the same narrow range, so it often lies on a left, top, right or
        // bottom edge.
        if (!!a.PtInRect(pt) != !!::PtInRect(&a, pt)) {
            ++failures;
            ADD_FAILURE() << "point in " << where;
        }
        if (!!a.IsRectEmpty() != !!::IsRectEmpty(&a)) {
            ++failures;
            ADD_FAILURE() << "empty " << where;
        }
        ours = a;
        sys = a;
        // b's coordinates serve as amounts, so negative inflation is tested too: a=(0,0,2,2) with
        // b.left=-3 gives left 3 and right -1.
        ours.InflateRect(b.left, b.top);
        ::InflateRect(&sys, b.left, b.top);
        ours.OffsetRect(b.right, b.bottom);
        ::OffsetRect(&sys, b.right, b.bottom);
        if (!ours.EqualRect(&sys)) {
            ++failures;
            ADD_FAILURE() << "inflate and offset " << where;
        }
    }
    EXPECT_EQ(0, failures);
}
