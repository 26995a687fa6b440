/*
 * Turns distances along a path into page points and angles and compares them with values worked
 * out by hand, then does the same for colour functions. A walker is built from points or a curve,
 * cuts them into segments, and is then asked for the point at a distance. CPolyPathWalker does
 * this for several curves, picked by index. The upright setting changes how segments are measured
 * and a change of it empties a CPathWalker, so it has to be set before Build.
 */
#include "model/colour/ColourArithmetic.h"
#include "model/paths/PathWalker.h"
#include "model/paths/PolyPathWalker.h"

#include <Q2DArrayPoint.h>
#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

Q2DArrayPoint Points(std::initializer_list<CPoint> pts)
{
    Q2DArrayPoint a;
    for (const CPoint& p : pts)
        a.Add(p);
    return a;
}

// The angle is compared only by the open-path test; the closed-path test checks the point alone.
struct DistanceCase {
    double distance;
    CPoint point;
    double angle;
};

// Beyond either end the path goes on straight in the direction of its end segment: 150 on a line
// of 100 gives (150, 0), and -20 gives (-20, 0).
TEST(PathWalker, OpenPathExtendsBothEnds)
{
    CPathWalker w;
    w.Build(Points({ { 0, 0 }, { 100, 0 } }));
    const DistanceCase cases[] = { { 50, { 50, 0 }, 0 }, { 150, { 150, 0 }, 0 }, { -20, { -20, 0 }, 0 } };
    for (const auto& c : cases) {
        CPoint p;
        // Starting at 1 shows that PointAt really writes the expected angle of 0.
        double a = 1;
        w.PointAt(c.distance, p, a);
        EXPECT_EQ(p, c.point) << c.distance;
        EXPECT_DOUBLE_EQ(a, c.angle) << c.distance;
    }
}

// Distances outside the path are folded by its length of 400: -100 becomes 300, and 900 becomes
// 900 - 800 = 100.
TEST(PathWalker, ClosedPathWrapsDistances)
{
    // A square of side 100 run clockwise on the page, closed: length 400.
    Q2DCurve square;
    square.AddRect(CRect(0, 0, 100, 100));
    CPathWalker w(square);
    ASSERT_TRUE(w.IsClosed());
    // The largest unsigned index asks for the whole length, here four sides of 100.
    ASSERT_DOUBLE_EQ(w.GetDistance(unsigned(-1)), 400);
    const DistanceCase cases[] = {
        { -100, w.PointAt(300), 0 },
        { 900, w.PointAt(100), 0 },
        { 400, { 0, 0 }, 0 },  // stays at the end, not folded to the start
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.PointAt(c.distance), c.point) << c.distance;
    // The table above takes two expected points from the walker itself, so these two lines tie
    // them to real corners of the square.
    EXPECT_EQ(w.PointAt(300), CPoint(0, 100));
    EXPECT_EQ(w.PointAt(100), CPoint(100, 0));
}

// At distance 100 both segments touch, and the one that ends there supplies the angle.
TEST(PathWalker, InnerNodeTakesTheSegmentBefore)
{
    CPathWalker w;
    w.Build(Points({ { 0, 0 }, { 100, 0 }, { 100, -100 } }));
    CPoint p;
    double a = 0;
    w.PointAt(100, p, a);
    EXPECT_EQ(p, CPoint(100, 0));
    EXPECT_DOUBLE_EQ(a, 0);  // the horizontal segment ends there
    w.PointAt(150, p, a);
    EXPECT_EQ(p, CPoint(100, -50));
    // The y axis grows downward on the page, so going from y = 0 to y = -100 is a positive quarter
    // turn.
    EXPECT_DOUBLE_EQ(a, kPi / 2);  // upward on the page
    EXPECT_DOUBLE_EQ(w.GetDistance(1), 100);
}

// Half the length falls on (2.5, -2.5). Rounding halves away from zero would give -3 for y, so the
// negative value tells the two rules apart.
TEST(PathWalker, InterpolationRoundsHalvesUpward)
{
    CPathWalker w;
    w.Build(Points({ { 0, 0 }, { 5, -5 } }));
    const double half = std::sqrt(50.0) / 2;
    EXPECT_EQ(w.PointAt(half), CPoint(3, -2));  // 2.5 -> 3, -2.5 -> -2
}

// Upright text advances only across the page. The vertical segment counts as 0 and the one from
// (0, 50) to (30, 90) as 30 instead of 50. Distance 15 is halfway along it: x = 15 and y = 50 + 20
// = 70.
TEST(PathWalker, UprightMeasuresHorizontally)
{
    CPathWalker w;
    w.SetUpright(true);
    w.Build(Points({ { 0, 0 }, { 0, 50 }, { 30, 90 } }));
    ASSERT_EQ(w.GetSegmentCount(), 2);
    EXPECT_DOUBLE_EQ(w.GetSegment(0).length, 0);
    EXPECT_DOUBLE_EQ(w.GetSegment(1).length, 30);
    EXPECT_DOUBLE_EQ(w.GetSegment(1).angle, 0);
    CPoint p;
    double a = 1;
    w.PointAt(15, p, a);
    EXPECT_EQ(p, CPoint(15, 70));
    EXPECT_DOUBLE_EQ(a, 0);
}

// Segments measured under one setting are wrong under the other, so a change drops them until the
// next Build; setting the same value again keeps them.
TEST(PathWalker, UprightFlagEmptiesOnlyWhenChanged)
{
    CPathWalker w;
    w.Build(Points({ { 0, 0 }, { 10, 0 } }));
    w.SetUpright(false);
    EXPECT_EQ(w.GetSegmentCount(), 1);
    w.SetUpright(true);
    EXPECT_EQ(w.GetSegmentCount(), 0);
}

TEST(PathWalker, DegenerateWalkersAnswerAndEnd)
{
    // No segments: a defined point and a zero length.
    CPathWalker empty;
    EXPECT_DOUBLE_EQ(empty.GetDistance(unsigned(-1)), 0);
    EXPECT_EQ(empty.PointAt(25), CPoint(0, 0));
    // One point makes no segment and has no direction, so it is the answer even for a negative
    // distance.
    CPathWalker single;
    single.Build(Points({ { 7, 9 } }));
    EXPECT_EQ(single.PointAt(-3), CPoint(7, 9));

    // A closed path of length 0 must not loop folding the distance.
    Q2DCurve dot;
    dot.StartCurve(CPoint(5, 5));
    dot.AddLine(CPoint(5, 5));
    dot.SetIsClosed(TRUE);
    CPathWalker closedDot(dot);
    // HUGE_VAL is infinity on common platforms, and subtracting a length from it leaves it as it
    // is, so folding must end for it too.
    const double distances[] = { 1e9, -1e9, 12.5, HUGE_VAL };
    for (double d : distances)
        EXPECT_EQ(closedDot.PointAt(d), CPoint(5, 5)) << d;

    // Extending past a segment of no length keeps its start point.
    CPathWalker zeroFirst;
    // The first segment has no length and therefore no direction to extend in; dividing by its
    // length would give no usable point.
    zeroFirst.Build(Points({ { 4, 4 }, { 4, 4 }, { 20, 4 } }));
    EXPECT_EQ(zeroFirst.PointAt(-10), CPoint(4, 4));
}

// Measured upright, the vertical curve counts 0 and the one to (30, 40) counts 30. Measured along
// the path the second is 50 long, so distance 25 on it is the middle, (15, 20).
TEST(PolyPathWalker, OneWalkerPerCurveSharingUpright)
{
    Q2DPolyCurve curves;
    auto* a = new Q2DCurve;
    a->StartCurve(CPoint(0, 0));
    a->AddLine(CPoint(0, 40));
    auto* b = new Q2DCurve;
    b->StartCurve(CPoint(0, 0));
    b->AddLine(CPoint(30, 40));
    curves.Add(a);
    curves.Add(b);
    CPolyPathWalker w;
    w.SetUpright(true);
    w.Build(curves);
    ASSERT_EQ(w.GetCount(), 2);
    EXPECT_DOUBLE_EQ(w.GetDistance(0, -1), 0);
    EXPECT_DOUBLE_EQ(w.GetDistance(1, -1), 30);
    w.SetUpright(false);
    // The walkers are built again after the setting has changed, from the same curves.
    w.Build(curves);
    EXPECT_DOUBLE_EQ(w.GetDistance(1, -1), 50);
    CPoint p;
    double angle = 0;
    // The order differs from CPathWalker: the results come first, then the distance, then the
    // index of the curve.
    w.PointAt(p, angle, 25, 1);
    EXPECT_EQ(p, CPoint(15, 20));
}

struct HlsCase {
    int r, g, b, hue, sat, lum;
};

// Lightness and saturation reach 240, while pure red has hue 239, not 0. Greys give 0 for hue and
// saturation. For 128, 128 * 240 / 255 is about 120.5 and comes out as 120.
TEST(ColourArithmetic, RgbToHlsOnTheDialogScale)
{
    const HlsCase cases[] = {
        { 255, 0, 0, 239, 240, 120 }, { 0, 255, 0, 80, 240, 120 },   { 0, 0, 255, 159, 240, 120 },
        { 255, 255, 0, 40, 240, 120 }, { 128, 128, 128, 0, 0, 120 }, { 255, 255, 255, 0, 0, 240 },
        { 0, 0, 0, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        // -1 lies outside the expected values, so a result that was not written would show.
        int h = -1, s = -1, l = -1;
        RgbToHls(h, s, l, c.r, c.g, c.b);
        EXPECT_EQ(h, c.hue) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s, c.sat) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(l, c.lum) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(ColourArithmetic, TintShadeMixAndBrightness)
{
    // The fraction is the part of the colour that is kept, the rest being white. Half of 255 is
    // 127.5, cut to 0x7F, and 7 of 7 leaves the colour alone.
    EXPECT_EQ(TintColour(0x00000000, 50, 100), 0x007F7F7Fu);
    EXPECT_EQ(TintColour(0x12345678, 7, 7), 0x12345678u);
    EXPECT_EQ(TintColour(0x01000000, 0, 100), 0x01FFFFFFu);  // top byte kept
    // Shading works towards black: 200, 100 and 50 are halved to 100, 50 and 25, or 0x64, 0x32 and
    // 0x19.
    EXPECT_EQ(ShadeColour(0x01C86432, 50, 100), 0x01643219u);
    EXPECT_EQ(ShadeColour(0x01C86432, 100, 100), 0x01C86432u);
    // Here the half is rounded up to 0x80, unlike in the tint, and the top byte comes from the
    // first colour.
    EXPECT_EQ(MixColours(0x02000000, 0xFFFFFFFF, 1, 2), 0x02808080u);
    // Ten percent of 255 is a step of 25, added to each channel: 240 stops at 255, 10 becomes 35
    // and 128 becomes 153. The top byte is cleared, except that an amount of 0 returns the colour
    // untouched.
    EXPECT_EQ(AdjustBrightness(0x05F00A80, 10, 100), 0x00FF2399u);
    EXPECT_EQ(AdjustBrightness(0x05F00A80, -10, 100), 0x00D70067u);
    EXPECT_EQ(AdjustBrightness(0x05F00A80, 0, 100), 0x05F00A80u);
    ASSERT_NE(FindSpecialColour(-3), nullptr);
    EXPECT_EQ(FindSpecialColour(-3)->nameId, 6011u);
    // A number without an entry gives null, so the result has to be tested before it is used.
    EXPECT_EQ(FindSpecialColour(-1), nullptr);
}

} // namespace
