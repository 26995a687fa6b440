// The per-tile maps of the polygon renderer: opacity by transparency kind,
// colour by fill kind through the tile's transform, blends of two parts,
// coverage, and maps that cannot be made.
#include "../../RasterTestSupport.h"

#include "model/bitmaps/MemoryBitmap.h"
#include "model/colour/RefColour.h"
#include "model/draw/FillMap.h"
#include "model/draw/IntensityMap.h"
#include "model/draw/LevelPainters.h"
#include "model/draw/TransparencyMap.h"
#include "model/fills/GradientRamps.h"
#include "model/fills/WinDEFillBlend.h"
#include "model/fills/WinDEFillLinear.h"
#include "model/fills/WinDEFillNone.h"
#include "model/fills/WinDEFillSolid.h"
#include "model/transparency/WinDETransBlend.h"
#include "model/transparency/WinDETransLinear.h"
#include "model/transparency/WinDETransNone.h"
#include "model/transparency/WinDETransSolid.h"

#include <Q2DLtGeneral.h>
#include <gtest/gtest.h>

using RasterTest::Pixel;

namespace {

// These tests build small per-tile maps and compare single pixels with values worked out by hand
// or painted separately. The transparency and fill maps paint themselves on construction, while
// the intensity map starts at zero and is filled by a later Paint call. Each kind is also built
// with a zero or negative size, which must leave it without a bitmap, so GetBitmap is the check
// for success.
const Q2DLtGeneral kIdentity(1, 0, 0, 0, 1, 0);

int LevelAt(const CMemoryBitmap& bitmap, int x, int y)
{
    return *bitmap.GetBits(CPoint(x, y));
}

TEST(TransparencyMap, KindsPaintTheirLevels)
{
    // Each case holds a factory, not an object, so the loop creates one transparency at a time and
    // owns it through a unique_ptr.
    struct Case {
        const char* what;
        std::function<WinDETrans*()> make;
        int topLeft, last;
    };
    const Case cases[] = {
        { "none is opaque", [] { return new WinDETransNone; }, 255, 255 },
        { "solid is its level", [] { return new WinDETransSolid(77); }, 77, 77 },
        { "blend of two solids", [] { return new WinDETransBlend(WinDETransSolid(200), WinDETransSolid(100), 50); }, 150, 150 },
        { "linear from 255 to 0", [] {
             // The ramp ends at x = 40 in a map 48 wide, so the last pixel checked, x = 47, lies
             // past its end and holds the end level 0. The start is expected at 255 * 255 >> 8 =
             // 254, one below fully opaque.
             auto* linear = new WinDETransLinear;
             linear->SetPoints(CPoint(0, 0), CPoint(40, 0), CPoint());
             return linear;
         },
          255 * 255 >> 8, 0 },
    };
    for (const Case& c : cases) {
        std::unique_ptr<WinDETrans> trans(c.make());
        TransparencyMap map(*trans, 48, 10, kIdentity);
        ASSERT_NE(map.GetBitmap(), nullptr) << c.what;
        EXPECT_EQ(LevelAt(*map.GetBitmap(), 0, 0), c.topLeft) << c.what;
        EXPECT_EQ(LevelAt(*map.GetBitmap(), 47, 9), c.last) << c.what;
    }
    // A map that cannot be made holds no bitmap.
    WinDETransSolid solid(5);
    EXPECT_EQ(TransparencyMap(solid, 0, 10, kIdentity).GetBitmap(), nullptr);
}

TEST(FillMap, KindsPaintThroughTheTransform)
{
    WinDEFillLinear linear;
    linear.SetPoints(CPoint(0, 0), CPoint(20, 0), CPoint());
    // The tile sits 10 to the right of the object's origin, twice the size.
    const Q2DLtGeneral toTile(2, 0, -10, 0, 2, 0);
    FillMap map(linear, 64, 8, toTile, Kernel::ColourOrder_RGB);
    ASSERT_NE(map.GetBitmap(), nullptr);
    auto expected = RasterTest::MakeBitmap(64, 8);
    std::vector<COLORREF> colours;
    std::vector<int> positions;
    linear.GetShadedColours(colours);
    linear.GetPositions(positions);
    // The end points are the fill's own, carried through toTile by hand: 2 * 0 - 10 = -10 and 2 *
    // 20 - 10 = 30.
    RenderLinearRamp(expected.get(), CPoint(-10, 0), CPoint(30, 0), colours.data(), positions.data(), 2);
    // The columns checked run past x = 30, so the area beyond the ramp's end is compared too.
    for (int x = 0; x < 64; x += 3)
        EXPECT_EQ(Pixel(*map.GetBitmap(), x, 4), Pixel(*expected, x, 4)) << x;

    WinDEFillSolid red(CRefColour(RGB(255, 0, 0), nullptr)), blue(CRefColour(RGB(0, 0, 255), nullptr));
    FillMap solid(red, 4, 4, kIdentity, Kernel::ColourOrder_BGR);
    EXPECT_EQ(Pixel(*solid.GetBitmap(), 2, 2), RGB(255, 0, 0));
    // 255 * 40 / 100 = 102 leaves 153 for red, so the expected pixel is RGB(153, 0, 102).
    std::unique_ptr<WinDEFill> mix(red.BlendWith(blue, 40));
    FillMap blended(*mix, 4, 4, kIdentity, Kernel::ColourOrder_BGR);
    // 40 percent is a mask of 102: the first part is the base.
    EXPECT_EQ(Pixel(*blended.GetBitmap(), 1, 1), RGB((255 * 153 + 127) / 255, 0, (255 * 102 + 127) / 255));
    EXPECT_EQ(FillMap(red, 4, -1, kIdentity, Kernel::ColourOrder_BGR).GetBitmap(), nullptr);
}

TEST(IntensityMap, CoverageStartsEmptyAndRefusesWhatCannotBeMade)
{
    IntensityMap map(8, 4, 4);
    ASSERT_NE(map.GetBitmap(), nullptr);
    EXPECT_EQ(LevelAt(*map.GetBitmap(), 3, 3), 0);
    const POINT box[4] = { { 0, 0 }, { 5, 0 }, { 5, 4 }, { 0, 4 } };
    const int counts[1] = { 4 };
    // Halving makes the 5 x 4 box 2.5 x 2 pixels: column 0 is fully covered, column 2 half covered
    // (127) and column 3 untouched.
    const Q2DLtGeneral half(0.5, 0, 0, 0, 0.5, 0);
    ASSERT_TRUE(map.Paint(box, counts, 1, half));
    EXPECT_EQ(LevelAt(*map.GetBitmap(), 0, 0), 255);
    EXPECT_EQ(LevelAt(*map.GetBitmap(), 2, 1), 127);
    EXPECT_EQ(LevelAt(*map.GetBitmap(), 3, 0), 0);

    IntensityMap none(0, 4, 4);
    EXPECT_EQ(none.GetBitmap(), nullptr);
    // Without a bitmap Paint reports failure, even for a valid polygon.
    EXPECT_FALSE(none.Paint(box, counts, 1, half));
}

} // namespace
