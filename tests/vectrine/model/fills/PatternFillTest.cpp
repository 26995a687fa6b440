// The fills that lay patterns: bitmap tiles from the bitmap table, plasma,
// and four- and three-corner colours: equality, geometry and painting.
#include "../RasterTestSupport.h"

#include "model/base/LtGeneral.h"
#include "model/bitmaps/BitmapTable.h"
#include "model/bitmaps/LockedLTB.h"
#include "model/colour/RefColour.h"
#include "model/fills/WinDEFillBitmap.h"
#include "model/fills/WinDEFillFourColour.h"
#include "model/fills/WinDEFillFractal.h"
#include "model/fills/WinDEFillThreeColour.h"
#include "model/fills/patterns/TiledBitmap.h"

#include <TestSupport/ArchiveBytes.h>
#include <gtest/gtest.h>
#include <afxarchive.h>

using RasterTest::MakeBitmap;
using RasterTest::Pixel;
using TestSupport::Bytes;

namespace {

// Puts a 10 x 10 picture (blue x * 20, green y * 20) under the name.
void AddPicture(CRefBitmap& ref, LPCTSTR name)
{
    // Callers hold the reference object in the test's own scope, while fills find the picture in
    // the table later by the same name string.
    ref.SetName(name);
    auto* picture = new LockedLTB;
    picture->AddRef();
    // A failed ASSERT_TRUE returns from this helper alone, so the calling test goes on without its
    // picture.
    ASSERT_TRUE(picture->Create(10, 10, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // In blue, green, red order byte 0 is blue. The largest value is 9 * 20 = 180, so
            // nothing wraps in a BYTE, and pixel (3, 7) becomes blue 60, green 140, red 90. The
            // fourth byte of the pixel is left as Create made it.
            BYTE* p = picture->GetBits(CPoint(x, y));
            p[0] = BYTE(x * 20), p[1] = BYTE(y * 20), p[2] = 90;
        }
    ASSERT_TRUE(CBitmapTable::Instance().SetBitmap(name, picture));
}

// Two new fills must be equal, and must stop being so after one setter has run on one of them. For
// the bitmap fill the test also shows what equality leaves out.
TEST(PatternFills, EqualityComparesEverySetting)
{
    struct Case {
        const char* what;
        std::function<void(WinDEFillFractal&)> change;
    };
    // Each value has to differ from the one a new fill starts with, or the changed fill would
    // still be equal and the case would fail.
    const Case cases[] = {
        { "seed", [](WinDEFillFractal& f) { f.SetSeed(2); } },
        { "roughness", [](WinDEFillFractal& f) { f.SetRoughness(41); } },
        { "resolution", [](WinDEFillFractal& f) { f.SetResolution(64); } },
        { "inverted tiling", [](WinDEFillFractal& f) { f.SetInvertedTiling(true); } },
        { "a point", [](WinDEFillFractal& f) { f.SetPoint(2, CPoint(1, 1)); } },
    };
    for (const Case& c : cases) {
        // Fresh fills in each round keep the changes from adding up, so a difference comes from
        // the one setter in the case.
        WinDEFillFractal a, b;
        // Without this check the later ones would prove little, since two new fills that already
        // differed would pass them as well.
        EXPECT_TRUE(a.IsEqual(b)) << c.what;
        c.change(b);
        EXPECT_FALSE(a.IsEqual(b)) << c.what;
        // Asked the other way round too, so a comparison that works from one side only is caught.
        EXPECT_FALSE(b.IsEqual(a)) << c.what;
    }
    WinDEFillFourColour four, flipped;
    flipped.SetInvertedTiling(true);
    EXPECT_FALSE(four.IsEqual(flipped));
    // A new fill rather than the flipped one, so the moved corner is the only difference from the
    // first.
    WinDEFillFourColour moved;
    moved.SetPoint(3, CPoint(999, 999));
    EXPECT_FALSE(four.IsEqual(moved));

    // Bitmap fills compare pictures and flags, not stops.
    WinDEFillBitmap x, y;
    x.SetBitmapName(_T("a.png"));
    y.SetBitmapName(_T("a.png"));
    y.RemoveAllStops();
    y.AddStop(CRefColour(RGB(1, 2, 3), nullptr), 0);
    EXPECT_TRUE(x.IsEqual(y));
    // The stops already differ and were shown not to count, so it is the name that makes the fills
    // unequal here.
    y.SetBitmapName(_T("b.png"));
    EXPECT_FALSE(x.IsEqual(y));
    EXPECT_FALSE(x.UsesColour(_T("")));
}

TEST(PatternFills, NewCornerFillsHaveTheirStopsAndCorners)
{
    WinDEFillFourColour four;
    const COLORREF fourColours[4] = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0) };
    // Even thirds rounded to whole percents: 33.3 gives 33 and 66.7 gives 67.
    const int fourPositions[4] = { 0, 33, 67, 100 };
    // Ends the test when the count is wrong, so the loop does not ask for stops that are not
    // there.
    ASSERT_EQ(four.GetStopCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(four.GetStopColour(i).GetRGB(), fourColours[i]);
        EXPECT_EQ(four.GetPosition(i), fourPositions[i]);
    }
    // Corner 0 is left and bottom, corner 1 right and bottom, corner 2 left and top, corner 3
    // right and top. Mixed-up edges would show, as the four edge values 10, 20, 110 and 220 all
    // differ.
    four.SetFromRect(CRect(10, 20, 110, 220));
    CPoint c0, c1, c2, c3;
    four.GetCorners(c0, c1, c2, c3);
    EXPECT_EQ(c0, CPoint(10, 220));
    EXPECT_EQ(c1, CPoint(110, 220));
    EXPECT_EQ(c2, CPoint(10, 20));
    EXPECT_EQ(c3, CPoint(110, 20));

    WinDEFillThreeColour three;
    ASSERT_EQ(three.GetStopCount(), 3);
    EXPECT_EQ(three.GetStopColour(0).GetRGB(), RGB(255, 0, 255));
    EXPECT_EQ(three.GetStopColour(2).GetRGB(), RGB(0, 255, 255));
    EXPECT_EQ(three.GetPosition(1), 50);

    // Painted as a swatch, the first corner is the bitmap's top-left.
    auto bitmap = MakeBitmap(50, 40);
    // The corners set above play no part when the second argument is false. Corner 0 was put at
    // (10, 220), far outside this 50 x 40 bitmap, yet its red is expected at (0, 0).
    four.Render(bitmap.get(), false, false, false);
    EXPECT_EQ(Pixel(*bitmap, 0, 0), RGB(255, 0, 0));
    // Painted over the four-colour picture, so the pixel must turn from red to magenta.
    three.Render(bitmap.get(), false, false, false);
    EXPECT_EQ(Pixel(*bitmap, 0, 0), RGB(255, 0, 255));
}

TEST(PatternFills, FourCornersAreStoredInTheirOwnOrder)
{
    WinDEFillFourColour four;
    // Each corner gets a number of its own, so the stored order can be read straight from the
    // bytes.
    four.SetCorners(CPoint(1, 1), CPoint(2, 2), CPoint(3, 3), CPoint(4, 4));
    four.SetInvertedTiling(true);
    // WriteObject puts class information ahead of the object's data, which is why the end of the
    // archive is compared and not the whole.
    const Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(&four); });
    // After the stops: first, along the second axis, opposite, along the
    // first axis, then the flag.
    Bytes tail;
    // Each point is stored as two values, so corners 1, 2, 3, 4 come out as 1, 3, 4, 2, followed
    // by 1 for the set flag: nine values, 36 bytes.
    tail.Dword(1).Dword(1).Dword(3).Dword(3).Dword(4).Dword(4).Dword(2).Dword(2).Dword(1);
    // Guards the subtraction from the end iterator below, which would reach before the start of a
    // shorter archive.
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(TestSupport::Hex(Bytes(std::vector<BYTE>(bytes.end() - tail.size(), bytes.end()))), TestSupport::Hex(tail));
}

TEST(PatternFills, BitmapFillTilesTheTablePictureAndColourises)
{
    CRefBitmap keep;
    AddPicture(keep, _T("tile-fill-picture"));
    WinDEFillBitmap fill;
    fill.SetBitmapName(_T("tile-fill-picture"));
    // The first point is the tile's centre and the other two lie half a tile away from it. Half a
    // tile is 5 here, so a tile covers 0 to 10 both ways and the picture is laid pixel for pixel.
    // At (12, 21) the picture's pixel (2, 1) is expected: red 90, green 20, blue 40.
    fill.SetPoints(CPoint(5, 5), CPoint(10, 5), CPoint(5, 0));
    auto painted = MakeBitmap(30, 30);
    fill.Render(painted.get(), false, true, false);
    for (int y = 0; y < 30; y += 3)
        for (int x = 0; x < 30; x += 4)
            ASSERT_EQ(Pixel(*painted, x, y), RGB(90, (y % 10) * 20, (x % 10) * 20)) << x << "," << y;

    // Colourised: black to white stops turn each pixel into its luminance.
    fill.RemoveAllStops();
    fill.AddStop(CRefColour(RGB(0, 0, 0), nullptr), 0);
    fill.AddStop(CRefColour(RGB(255, 255, 255), nullptr), 100);
    fill.SetColourise(true);
    fill.Render(painted.get(), false, true, false);
    // Uncoloured, this pixel has red 90, green 60 and blue 140, so equal channels can only come
    // from the colourising.
    const COLORREF grey = Pixel(*painted, 7, 3);
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    EXPECT_EQ(GetGValue(grey), GetBValue(grey));

    // Without geometry the picture is fitted to the bitmap and shown whole
    // around the fitted centre.
    auto swatch = MakeBitmap(40, 20);
    fill.SetColourise(false);
    fill.Render(swatch.get(), false, false, false);
    CPoint points[3];
    // Both half axes are 10 long, so the 10 x 10 picture is laid 20 x 20, the largest square that
    // fits a 40 x 20 bitmap.
    BitmapTiling::GetSwatchPoints(*swatch, *CBitmapTable::Instance().GetBitmap(_T("tile-fill-picture")), points);
    EXPECT_EQ(points[0], CPoint(30, 0));
    EXPECT_EQ(points[1], CPoint(40, 0));
    EXPECT_EQ(points[2], CPoint(30, -10));
}

TEST(PatternFills, BitmapTilesRefuseCollapsingTransforms)
{
    struct Case {
        const char* what;
        CLtGeneral map;
        bool changes;
    };
    // The six numbers are two rows, each with the factors for x and y and then the shift. The
    // quarter turn takes (1000, 500) to (-500, 1000). The refused maps would take it to (1000, 20)
    // and (1490, 5).
    const Case cases[] = {
        { "rotated a quarter", CLtGeneral(0, -1, 0, 1, 0, 0), true },
        { "squeezed below 50", CLtGeneral(1, 0, 0, 0, 0.04f, 0), false },
        { "nearly parallel", CLtGeneral(1, 0.98f, 0, 0, 0.01f, 0), false },
    };
    for (const Case& c : cases) {
        WinDEFillBitmap fill;
        fill.Transform(c.map);
        // (1000, 500) is where point 1 of a new fill lies. Every map in the table would move it if
        // applied, so finding it there means that the transform was refused.
        EXPECT_EQ(fill.GetPoint(1) != CPoint(1000, 500), c.changes) << c.what;
    }
}

TEST(PatternFills, PlasmaFillDrawsTheSameForTheSameSeed)
{
    WinDEFillFractal fill;
    fill.SetSeed(8);
    auto a = MakeBitmap(48, 32), b = MakeBitmap(48, 32);
    fill.Render(a.get(), false, false, false);
    // The same object paints twice, so the random sequence has to start again from the seed in
    // each Render and not run on from the first picture.
    fill.Render(b.get(), false, false, false);
    bool varied = false;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            ASSERT_EQ(Pixel(*a, x, y), Pixel(*b, x, y));
            // Two flat pictures would be equal as well, so at least one pixel has to differ from
            // the corner.
            varied = varied || Pixel(*a, x, y) != Pixel(*a, 0, 0);
        }
    EXPECT_TRUE(varied);
    // The default stops run white to black: every pixel stays grey.
    const COLORREF p = Pixel(*a, 11, 13);
    EXPECT_EQ(GetRValue(p), GetBValue(p));
}

} // namespace
