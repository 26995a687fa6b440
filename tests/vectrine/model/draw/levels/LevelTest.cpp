// The 8-bit level painters and the polygon coverage filler: ramps, each
// grade's own landmarks, degenerate geometry, coverage at sub-samples and
// the two fill rules.
#include "model/bitmaps/MemoryBitmap.h"
#include "model/draw/LevelPainters.h"
#include "model/draw/PolygonFiller.h"

#include <Q2DLtGeneral.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <thread>
#include <vector>

namespace {

// Makes the 8-bit bitmap the painters write to, with every pixel set to fill. Tests pick a fill
// that differs from the expected result, so an untouched pixel shows up.
std::unique_ptr<CMemoryBitmap> Levels(int width, int height, BYTE fill = 0)
{
    auto bitmap = std::make_unique<CMemoryBitmap>();
    EXPECT_TRUE(bitmap->Create(width, height, 8, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, fill));
    return bitmap;
}

// Returns int rather than BYTE so that a failed comparison prints a number, not a character. The
// point must lie inside the bitmap.
int At(const CMemoryBitmap& bitmap, int x, int y)
{
    return *bitmap.GetBits(CPoint(x, y));
}

// Positions are percentages of the ramp's length, in rising order and matched by index with the
// levels.
const int kTwoLevels[2] = { 0, 255 }, kTwoPositions[2] = { 0, 100 };

TEST(LevelRamp, BlendsStopsAndHandlesHardEdgesAndShortLastStops)
{
    // The last argument is the index of the final entry, not the number of entries: 255 gives 256
    // of them.
    const auto two = MakeLevelRamp(2, kTwoLevels, kTwoPositions, 255);
    ASSERT_EQ(two.size(), 256u);
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(two[128], 126);
    EXPECT_EQ(two[255], 254);  // a full step reaches 255 x 255 / 256

    // Equal positions make a hard edge. At entry 49 of 50 the weight is 49 * 255 / 50 = 249 for
    // the 200 and 6 for the 10, which gives 49860 >> 8 = 194.
    const int hardLevels[3] = { 10, 200, 90 }, hardPositions[3] = { 0, 50, 50 };
    const auto hard = MakeLevelRamp(3, hardLevels, hardPositions, 100);
    // Two stops at 50: up to 200 there, then straight to 90.
    EXPECT_EQ(hard[49], (6 * 10 + 249 * 200) >> 8);
    EXPECT_EQ(hard[50], 255 * 200 >> 8);
    // Entries past the last stop take its level as it is. Blending at full weight would give 255 *
    // 90 >> 8 = 89 instead.
    EXPECT_EQ(hard[51], 90);

    const int shortLevels[2] = { 0, 200 }, shortPositions[2] = { 0, 40 };
    const auto shortRamp = MakeLevelRamp(2, shortLevels, shortPositions, 100);
    // The last stop is at 40, so the entries after it up to 100 hold its level of 200 unblended.
    EXPECT_EQ(shortRamp[60], 200);
    EXPECT_EQ(shortRamp[100], 200);
    // No stops, or a length of zero, gives an empty ramp rather than a failure.
    EXPECT_TRUE(MakeLevelRamp(0, kTwoLevels, kTwoPositions, 10).empty());
    EXPECT_TRUE(MakeLevelRamp(2, kTwoLevels, kTwoPositions, 0).empty());
}

TEST(LevelPainters, GradesHitTheirLandmarks)
{
    auto bitmap = Levels(300, 40);
    PaintLinearLevels(bitmap.get(), CPoint(20, 5), CPoint(275, 5), kTwoLevels, kTwoPositions, 2);
    EXPECT_EQ(At(*bitmap, 20, 5), 0);
    EXPECT_EQ(At(*bitmap, 275, 5), 254);
    EXPECT_EQ(At(*bitmap, 3, 30), 0);      // before the start: the first level
    EXPECT_EQ(At(*bitmap, 299, 30), 254);  // past the end: the last
    // The line is horizontal, so the level depends on x alone and a column is the same from top to
    // bottom.
    EXPECT_EQ(At(*bitmap, 148, 0), At(*bitmap, 148, 39));

    const int three[3] = { 255, 100, 0 }, threePositions[3] = { 0, 50, 100 };
    auto radial = Levels(101, 101);
    PaintRadialLevels(radial.get(), CPoint(50, 50), CPoint(90, 50), three, threePositions, 3);
    EXPECT_EQ(At(*radial, 50, 50), 254);  // the ramp divides by 256
    // The radius is 40 and this pixel is 45 from the centre, so it takes the last level.
    EXPECT_EQ(At(*radial, 50, 95), 0);
    EXPECT_EQ(At(*radial, 70, 50), At(*radial, 50, 30));
    // Paints over the same bitmap without clearing it, so the painter has to write every pixel
    // checked, including the corner some 70 pixels out.
    PaintRadialLevels(radial.get(), CPoint(50, 50), CPoint(90, 50), kTwoLevels, kTwoPositions, 2);
    EXPECT_EQ(At(*radial, 50, 50), 0);
    EXPECT_EQ(At(*radial, 0, 0), 254);

    // Square: the border of the frame is the last level, the centre the first.
    auto square = Levels(101, 101);
    PaintSquareLevels(square.get(), CPoint(50, 50), CPoint(80, 50), CPoint(50, 20), kTwoLevels, kTwoPositions, 2);
    EXPECT_EQ(At(*square, 50, 50), 0);
    // The frame reaches 30 pixels from the centre each way. Both pixels are 15 out along x, and
    // the larger of the two offsets decides, so a corner and a side of the same inner square
    // match.
    EXPECT_EQ(At(*square, 65, 35), At(*square, 65, 50));
    EXPECT_EQ(At(*square, 95, 95), 254);

    // Conical: symmetric about the line through the centre and the direction.
    auto cone = Levels(101, 101);
    PaintConicalLevels(cone.get(), CPoint(50, 50), CPoint(90, 50), kTwoLevels, kTwoPositions, 2);
    for (int k = 1; k < 40; k += 3)
        for (int x : { 10, 45, 70, 95 })
            EXPECT_EQ(At(*cone, x, 50 - k), At(*cone, x, 50 + k)) << x << "," << k;
    // The levels run from the first along the direction to the last on the opposite side. One row
    // off the line, (95, 49) is still near the start and (5, 49) near the end.
    EXPECT_LT(At(*cone, 95, 49), 10);
    EXPECT_GT(At(*cone, 5, 49), 240);
}

TEST(LevelPainters, CornerGradesRepeatMirrored)
{
    const int four[4] = { 0, 255, 255, 0 };
    auto bitmap = Levels(600, 30);
    PaintFourCornerLevels(bitmap.get(), CPoint(0, 0), CPoint(256, 0), CPoint(0, 256), four);
    EXPECT_EQ(At(*bitmap, 0, 0), 0);
    for (int k = 1; k < 40; k += 5) {
        // The grade folds back at 255 and repeats every 510 pixels. With k = 1, column 256 matches
        // 254 and column 511 matches 1.
        EXPECT_EQ(At(*bitmap, 255 + k, 10), At(*bitmap, 255 - k, 10)) << k;
        EXPECT_EQ(At(*bitmap, 510 + k, 10), At(*bitmap, k, 10)) << k;
    }
    const int three[3] = { 0, 100, 255 };
    auto tri = Levels(300, 300);
    PaintThreeCornerLevels(tri.get(), CPoint(0, 0), CPoint(256, 0), CPoint(0, 256), three);
    EXPECT_EQ(At(*tri, 0, 0), 0);
    // Past the far side both coordinates are reflected in the same way: 255 - 200 = 55.
    EXPECT_EQ(At(*tri, 200, 200), At(*tri, 55, 55));
}

TEST(LevelPainters, DegenerateGeometryFillsWith255)
{
    const int three[3] = { 0, 0, 0 }, four[4] = { 0, 0, 0, 0 };
    // The corner cases capture by reference to reach the local arrays four and three; the others
    // use only arrays at namespace scope and need no capture.
    const std::vector<std::pair<const char*, std::function<void(CMemoryBitmap*)>>> cases = {
        { "linear of no length", [](CMemoryBitmap* b) { PaintLinearLevels(b, CPoint(4, 4), CPoint(4, 4), kTwoLevels, kTwoPositions, 2); } },
        { "radial of no radius", [](CMemoryBitmap* b) { PaintRadialLevels(b, CPoint(4, 4), CPoint(4, 4), kTwoLevels, kTwoPositions, 2); } },
        { "flat ellipse", [](CMemoryBitmap* b) { PaintEllipticalLevels(b, CPoint(4, 4), CPoint(9, 4), CPoint(14, 4), kTwoLevels, kTwoPositions, 2); } },
        { "flat square", [](CMemoryBitmap* b) { PaintSquareLevels(b, CPoint(4, 4), CPoint(4, 4), CPoint(4, 9), kTwoLevels, kTwoPositions, 2); } },
        { "flat four corners", [&](CMemoryBitmap* b) { PaintFourCornerLevels(b, CPoint(0, 0), CPoint(5, 5), CPoint(10, 10), four); } },
        { "flat three corners", [&](CMemoryBitmap* b) { PaintThreeCornerLevels(b, CPoint(0, 0), CPoint(0, 0), CPoint(3, 0), three); } },
    };
    for (const auto& [what, paint] : cases) {
        // The fill of 7 is neither 255 nor a level in the tables, so 255 at the centre shows that
        // the painter wrote it.
        auto bitmap = Levels(16, 16, 7);
        paint(bitmap.get());
        EXPECT_EQ(At(*bitmap, 8, 8), 255) << what;
    }
}

TEST(PolygonFiller, CoverageCountsSubSamples)
{
    // Points in half pixels: a rectangle ending half way across pixel 2.
    const Q2DLtGeneral half(0.5, 0, 0, 0, 0.5, 0);
    // Halved by the transform, the box covers 2.5 x 2 pixels: columns 0 and 1 whole, column 2
    // half, and rows 0 and 1.
    const POINT box[4] = { { 0, 0 }, { 5, 0 }, { 5, 4 }, { 0, 4 } };
    const int counts[1] = { 4 };
    struct Case {
        int samples;
        int edge;  // pixel 2, half covered
    };
    // A pixel has samples * samples sub-samples, and half of them are covered in pixel 2. 8 of 16,
    // 2 of 4 and 128 of 256 all come to 127 after integer division.
    for (const Case& c : { Case { 4, 8 * 255 / 16 }, Case { 2, 2 * 255 / 4 }, Case { 16, 128 * 255 / 256 } }) {
        auto bitmap = Levels(6, 3);
        ASSERT_TRUE(FillPolygons(bitmap.get(), box, counts, 1, &half, c.samples));
        EXPECT_EQ(At(*bitmap, 0, 0), 255) << c.samples;
        EXPECT_EQ(At(*bitmap, 1, 1), 255) << c.samples;
        EXPECT_EQ(At(*bitmap, 2, 0), c.edge) << c.samples;
        EXPECT_EQ(At(*bitmap, 3, 0), 0) << c.samples;
        EXPECT_EQ(At(*bitmap, 0, 2), 0) << c.samples;
    }
    EXPECT_EQ(8 * 255 / 16, 127);
}

TEST(PolygonFiller, RulesOverlapsFlatPolygonsAndRefusals)
{
    // Two overlapping squares in one call.
    const POINT squares[8] = { { 0, 0 }, { 6, 0 }, { 6, 6 }, { 0, 6 }, { 3, 3 }, { 9, 3 }, { 9, 9 }, { 3, 9 } };
    const int counts[2] = { 4, 4 };
    struct Case {
        int rule;
        int overlap;
    };
    for (const Case& c : { Case { PolygonFill_NonZero, 255 }, Case { PolygonFill_EvenOdd, 0 } }) {
        // The setter returns the rule it replaces, and that is put back at the end of each round
        // so that later tests on this thread are unaffected.
        const int previous = SetPolygonFillRule(c.rule);
        auto bitmap = Levels(10, 10);
        ASSERT_TRUE(FillPolygons(bitmap.get(), squares, counts, 2, nullptr, 1));
        EXPECT_EQ(At(*bitmap, 4, 4), c.overlap) << c.rule;
        EXPECT_EQ(At(*bitmap, 1, 1), 255) << c.rule;
        EXPECT_EQ(At(*bitmap, 8, 8), 255) << c.rule;
        SetPolygonFillRule(previous);
    }
    // The rule is the calling thread's own.
    SetPolygonFillRule(PolygonFill_NonZero);
    int other = -1;
    // The first call on a new thread returns the rule that thread started with, which is even-odd
    // although this thread has just chosen non-zero. The join comes before other is read.
    std::thread([&] { other = SetPolygonFillRule(PolygonFill_EvenOdd); }).join();
    EXPECT_EQ(other, PolygonFill_EvenOdd);
    // Shows that the other thread's call did not reach this one, and leaves this thread on
    // even-odd.
    EXPECT_EQ(SetPolygonFillRule(PolygonFill_EvenOdd), PolygonFill_NonZero);

    // All points on one row: a one-row span.
    auto line = Levels(10, 4);
    // The span runs from the smallest x to the largest, both included, so columns 2 and 7 are
    // painted and 8 is not. The polygon has no height, yet its row is still drawn.
    const POINT flat[3] = { { 2, 1 }, { 7, 1 }, { 4, 1 } };
    const int flatCount[1] = { 3 };
    ASSERT_TRUE(FillPolygons(line.get(), flat, flatCount, 1, nullptr, 1));
    EXPECT_EQ(At(*line, 2, 1), 255);
    EXPECT_EQ(At(*line, 7, 1), 255);
    EXPECT_EQ(At(*line, 8, 1), 0);
    EXPECT_EQ(At(*line, 4, 2), 0);

    // Samples other than powers of two up to 16 are refused.
    EXPECT_FALSE(FillPolygons(line.get(), flat, flatCount, 1, nullptr, 3));
    EXPECT_FALSE(FillPolygons(line.get(), flat, flatCount, 1, nullptr, 32));
    // A negative point count is refused by returning false, just as an unsupported sample count
    // is.
    const int negative[1] = { -4 };
    EXPECT_FALSE(FillPolygons(line.get(), flat, negative, 1, nullptr, 1));
}

TEST(PolygonFiller, LargeShapesAreFilledWhole)
{
    // Far more points and edges than a fixed table of 32000 would take: a
    // circle of 100000 points.
    const int n = 100000;
    std::vector<POINT> circle(n);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        // Rounding to whole units puts 100000 points on a circle only about 250 units round, so
        // most neighbours coincide and the filler also has to cope with edges of no length.
        circle[size_t(i)] = { LONG(std::lround(50 + 40 * std::cos(a))), LONG(std::lround(50 + 40 * std::sin(a))) };
    }
    auto bitmap = Levels(100, 100);
    const int counts[1] = { n };
    ASSERT_TRUE(FillPolygons(bitmap.get(), circle.data(), counts, 1, nullptr, 2));
    EXPECT_EQ(At(*bitmap, 50, 50), 255);
    // This pixel is 35 from the centre, inside the radius of 40; (3, 3) below is about 66 away.
    EXPECT_EQ(At(*bitmap, 50, 15), 255);
    EXPECT_EQ(At(*bitmap, 3, 3), 0);
}

} // namespace
