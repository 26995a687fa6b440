// The geometric rasterisers, pixel by pixel at the places that matter.
#include "../../RasterTestSupport.h"

#include "model/fills/ColourRamp.h"
#include "model/fills/GradientRamps.h"

#include <gtest/gtest.h>

using RasterTest::MakeBitmap;
using RasterTest::Raw;

namespace {

// Paints bitmaps with one rasteriser at a time and compares raw pixels with entries of a ramp
// built from the same colours and positions. Ramp and Packed give the expected values in the
// bitmaps' BGR order, so a whole pixel is compared as one DWORD. The ramp's length follows the
// rasteriser: 256 for the linear and elliptical ones, the radius for the radial one, 255 for the
// conical and square ones. Backgrounds of a known value show which pixels were left unpainted.
const COLORREF kColours[] = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255) };
// Percentages along the ramp, one for each colour at the same index, in rising order.
const int kPositions[] = { 0, 50, 100 };

// Callers read entry n itself, as in Ramp(255)[255], so the table has to hold at least n + 1
// entries.
std::vector<DWORD> Ramp(int n, int count = 3)
{
    return BuildColourRamp(count, kColours, kPositions, Kernel::ColourOrder_BGR, n);
}

DWORD Packed(COLORREF colour)
{
    return PackColour(colour, Kernel::ColourOrder_BGR);
}

TEST(LinearRamp, ColumnsTakeTheRampThenTheEndColour)
{
    auto bitmap = MakeBitmap(300, 4, 0xFFFFFFFF);
    // The axis is 255 long, so column x takes entry x. Columns 256 to 299 lie past the end and
    // take the plain end colour.
    RenderLinearRamp(bitmap.get(), CPoint(0, 0), CPoint(255, 0), kColours, kPositions, 3);
    const auto ramp = Ramp(256);
    for (int x = 0; x < 300; ++x)
        ASSERT_EQ(Raw(*bitmap, x, 2), x <= 255 ? ramp[x] : Packed(kColours[2])) << x;

    // Before the start point the start colour; a clip rectangle limits the paint.
    auto shifted = MakeBitmap(40, 4, 0xFFFFFFFF);
    shifted->SetClipRect(CRect(0, 0, 30, 2));
    // Moved by 10 with the length still 255, so column 15 takes entry 15 - 10 = 5.
    RenderLinearRamp(shifted.get(), CPoint(10, 0), CPoint(265, 0), kColours, kPositions, 3);
    EXPECT_EQ(Raw(*shifted, 3, 1), Packed(kColours[0]));
    EXPECT_EQ(Raw(*shifted, 15, 1), ramp[5]);
    // Column 35 is right of the clip rectangle, and row 3 in the next check is below it, so both
    // keep the white they began with.
    EXPECT_EQ(Raw(*shifted, 35, 1), 0xFFFFFFFFu);
    EXPECT_EQ(Raw(*shifted, 15, 3), 0xFFFFFFFFu);
}

TEST(LinearRamp, VerticalAndZeroLengthAxes)
{
    auto bitmap = MakeBitmap(4, 300, 0xFFFFFFFF);
    RenderLinearRamp(bitmap.get(), CPoint(0, 0), CPoint(0, 255), kColours, kPositions, 3);
    EXPECT_EQ(Raw(*bitmap, 1, 100), Ramp(256)[100]);

    auto untouched = MakeBitmap(8, 8, 0x11223344);
    // Equal points give no direction to measure along, so the call has to leave the bitmap as it
    // was.
    RenderLinearRamp(untouched.get(), CPoint(3, 3), CPoint(3, 3), kColours, kPositions, 3);
    EXPECT_EQ(Raw(*untouched, 3, 3), 0x11223344u);
}

TEST(RadialRamp, CentreIsTheStartAndBeyondTheRimTheEnd)
{
    for (int count : { 2, 3 }) {
        auto bitmap = MakeBitmap(101, 101, 0xFFFFFFFF);
        // With two colours the second stop moves to 100 and the third entry goes unused.
        const int positions[] = { 0, count == 2 ? 100 : 50, 100 };
        RenderRadialRamp(bitmap.get(), CPoint(50, 50), CPoint(90, 50), kColours, positions, count);
        // The radius is 90 - 50 = 40, which sets the ramp's length for three colours. With two the
        // centre is held against the plain start colour instead.
        EXPECT_EQ(Raw(*bitmap, 50, 50), count == 2 ? Packed(kColours[0]) : Ramp(40)[0]) << count;
        const DWORD end = Packed(kColours[count - 1]);
        // The three points are 45, 41 and about 71 away from the centre, all beyond the radius of
        // 40. The second is just one pixel outside.
        EXPECT_EQ(Raw(*bitmap, 95, 50), end) << count;
        EXPECT_EQ(Raw(*bitmap, 50, 91), end) << count;
        EXPECT_EQ(Raw(*bitmap, 0, 0), end) << count;
        // Inside, the ring at distance 20 takes the ramp's middle.
        const DWORD middle = Raw(*bitmap, 70, 50);
        EXPECT_EQ(middle, Raw(*bitmap, 50, 30)) << count;
        EXPECT_NE(middle, end) << count;
    }
    auto untouched = MakeBitmap(8, 8, 0x11223344);
    RenderRadialRamp(untouched.get(), CPoint(3, 3), CPoint(3, 3), kColours, kPositions, 3);
    EXPECT_EQ(Raw(*untouched, 3, 3), 0x11223344u);
}

TEST(EllipticalRamp, AxesScaleTheRings)
{
    auto bitmap = MakeBitmap(201, 101, 0xFFFFFFFF);
    // The half axes are 80 and 40 long, so 40 across and 20 down are both half way out, while 90
    // across is past the rim.
    RenderEllipticalRamp(bitmap.get(), CPoint(100, 50), CPoint(180, 50), CPoint(100, 90), kColours, kPositions, 3);
    // Half way along either axis is the same ring.
    EXPECT_EQ(Raw(*bitmap, 140, 50), Raw(*bitmap, 100, 70));
    EXPECT_EQ(Raw(*bitmap, 190, 50), Packed(kColours[2]));
    EXPECT_EQ(Raw(*bitmap, 100, 50), Ramp(256)[0]);
    // Axes as long as the coordinate range allows still paint.
    auto distant = MakeBitmap(8, 8, 0x11223344);
    // The two x values are 3419246750 apart, more than a 32-bit int holds, so the difference must
    // be taken in a wider type. The check asks only that something was painted.
    RenderEllipticalRamp(distant.get(), CPoint(-2039124116, 3), CPoint(1380122634, 3), CPoint(3, 2000000000), kColours,
                         kPositions, 3);
    EXPECT_NE(Raw(*distant, 3, 3), 0x11223344u);
    // Collinear points paint nothing.
    auto untouched = MakeBitmap(8, 8, 0x11223344);
    // All three points lie on the line x = y, so the two axes span no area.
    RenderEllipticalRamp(untouched.get(), CPoint(1, 1), CPoint(3, 3), CPoint(5, 5), kColours, kPositions, 3);
    EXPECT_EQ(Raw(*untouched, 2, 2), 0x11223344u);
}

TEST(ConicalRamp, AlongBehindAndAcrossTheDirection)
{
    // Entry 0 lies along the direction and entry 255 straight behind. A right angle is half of
    // that turn, which gives entry 128.
    const auto ramp = Ramp(255);
    struct Case {
        CPoint direction;
        CPoint along, behind, across;
    } cases[] = {
        { CPoint(100, 50), CPoint(80, 50), CPoint(20, 50), CPoint(50, 10) },
        { CPoint(50, 0), CPoint(50, 20), CPoint(50, 90), CPoint(90, 50) },
    };
    for (const Case& c : cases) {
        auto bitmap = MakeBitmap(101, 101);
        RenderConicalRamp(bitmap.get(), CPoint(50, 50), c.direction, kColours, kPositions, 3);
        EXPECT_EQ(Raw(*bitmap, c.along.x, c.along.y), ramp[0]);
        EXPECT_EQ(Raw(*bitmap, c.behind.x, c.behind.y), ramp[255]);
        EXPECT_EQ(Raw(*bitmap, c.across.x, c.across.y), ramp[128]);
        // Both sides of the axis alike.
        const int dx = c.across.x - 50, dy = c.across.y - 50;
        // The point mirrored through the centre: (50, 10) becomes (50, 90), a right angle on the
        // other side.
        EXPECT_EQ(Raw(*bitmap, 50 - dx, 50 - dy), ramp[128]);
    }
    const int* tangents = ConicalTangentTable();
    EXPECT_EQ(tangents[0], 12);
    EXPECT_EQ(tangents[64], 1024);
    EXPECT_EQ(tangents[126], 81474);
    // Starts at 1 because each entry is held against the one before. Equal neighbours fail too, so
    // no two steps share a tangent.
    for (int i = 1; i < 128; ++i)
        ASSERT_LT(tangents[i - 1], tangents[i]) << i;
}

TEST(SquareRamp, BorderAt255UnitsTakesTheLastEntry)
{
    auto bitmap = MakeBitmap(600, 600, 0xFFFFFFFF);
    const auto ramp = Ramp(255);
    // Rings are squares, so the larger of the two distances from (300, 300) picks the entry. (100,
    // 45) is 200 and 255 away and takes entry 255, (555, 555) takes 255 and not more, and (400,
    // 200) takes 100.
    RenderSquareRamp(bitmap.get(), CPoint(300, 300), CPoint(555, 300), CPoint(300, 555), kColours, kPositions, 3);
    EXPECT_EQ(Raw(*bitmap, 555, 300), ramp[255]);
    EXPECT_EQ(Raw(*bitmap, 100, 45), ramp[255]);
    EXPECT_EQ(Raw(*bitmap, 555, 555), ramp[255]);
    // 257 away and so past the ramp, where the plain end colour is used.
    EXPECT_EQ(Raw(*bitmap, 557, 300), Packed(kColours[2]));
    EXPECT_EQ(Raw(*bitmap, 300, 300), ramp[0]);
    EXPECT_EQ(Raw(*bitmap, 400, 200), ramp[100]);
}

} // namespace
