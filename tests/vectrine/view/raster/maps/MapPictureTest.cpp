// A sheet for a person to look at: a star composited tile-wise the way the
// older polygon renderer does it (coverage x opacity x colour over what lies
// beneath), once per fill kind under a linear transparency and once per
// transparency kind with a solid fill, all over a chequer.
#include "RasterTestSupport.h"

#include "core/RefColour.h"
#include "view/raster/bitmaps/MemoryBitmap.h"
#include "view/raster/fills/WinDEFillConical.h"
#include "view/raster/fills/WinDEFillFourColour.h"
#include "view/raster/fills/WinDEFillFractal.h"
#include "view/raster/fills/WinDEFillLinear.h"
#include "view/raster/fills/WinDEFillRadial.h"
#include "view/raster/fills/WinDEFillSolid.h"
#include "view/raster/fills/WinDEFillThreeColour.h"
#include "view/raster/maps/FillMap.h"
#include "view/raster/maps/IntensityMap.h"
#include "view/raster/maps/TransparencyMap.h"
#include "view/raster/trans/WinDETransConical.h"
#include "view/raster/trans/WinDETransEllipse.h"
#include "view/raster/trans/WinDETransFourColour.h"
#include "view/raster/trans/WinDETransFractal.h"
#include "view/raster/trans/WinDETransLinear.h"
#include "view/raster/trans/WinDETransNone.h"
#include "view/raster/trans/WinDETransRadial.h"
#include "view/raster/trans/WinDETransSolid.h"
#include "view/raster/trans/WinDETransSquare.h"
#include "view/raster/trans/WinDETransThreeColour.h"

#include <Q2DLtGeneral.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

// Tiles are 160 pixels square with a gap of 6 round each, so a sheet of five columns is 5 * 166 +
// 6 = 836 pixels wide.
constexpr int kTile = 160, kGap = 6, kColumns = 5;

// A five-pointed star in object units (0..1000), drawn at a tenth plus a
// little: the transform is the renderer's object-to-tile map.
std::vector<POINT> Star()
{
    std::vector<POINT> points;
    for (int i = 0; i < 10; ++i) {
        // Steps of 36 degrees starting from -90. With y growing downwards the first point is the
        // top one, at about (500, 40).
        const double a = 3.14159265358979 * i / 5 - 3.14159265358979 / 2;
        // Even points are the tips, odd ones the notches between them.
        const double r = i % 2 ? 200 : 480;
        points.push_back({ LONG(500 + r * std::cos(a)), LONG(520 + r * std::sin(a)) });
    }
    return points;
}

void Composite(Kernel::CBaseBitmap* tile, const WinDEFill& fill, const WinDETrans& trans)
{
    // Scales by 0.16 without moving, so 1000 object units fill the 160 pixels of a tile.
    const Q2DLtGeneral toTile(0.16, 0, 0, 0, 0.16, 0);
    const std::vector<POINT> star = Star();
    const int counts[1] = { int(star.size()) };
    IntensityMap coverage(kTile, kTile, 4);
    // An ASSERT here leaves only this helper: the test is marked as failed and goes on with the
    // next tile.
    ASSERT_TRUE(coverage.Paint(star.data(), counts, 1, toTile));
    // All three maps share size and transform, so the same (x, y) means the same spot of the star
    // in each.
    TransparencyMap opacity(trans, kTile, kTile, toTile);
    FillMap colour(fill, kTile, kTile, toTile, Kernel::ColourOrder_BGR);
    ASSERT_TRUE(opacity.GetBitmap() && colour.GetBitmap());
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const int cover = *coverage.GetBitmap()->GetBits(CPoint(x, y));
            const int level = *opacity.GetBitmap()->GetBits(CPoint(x, y));
            // Coverage and opacity both run from 0 to 255, and dividing by 255 keeps the product
            // in that range. Half coverage of 128 under a level of 90 gives 128 * 90 / 255 = 45.
            const int alpha = cover * level / 255;
            const BYTE* in = colour.GetBitmap()->GetBits(CPoint(x, y));
            // Squares of 10 pixels in two greys, 235 and 140; one number serves all three
            // channels.
            const int chequer = ((x / 10) + (y / 10)) % 2 ? 235 : 140;
            BYTE* out = tile->GetBits(CPoint(x, y));
            // The two weights add up to 255, so the result fits a byte, and the 127 rounds to
            // nearest. A channel of 250 at alpha 45 over 235 gives (11250 + 49350 + 127) / 255 =
            // 238.
            for (int c = 0; c < 3; ++c)
                out[c] = BYTE((in[c] * alpha + chequer * (255 - alpha) + 127) / 255);
            // The fourth byte is alpha: the tile is already blended, so it is stored as opaque.
            out[3] = 255;
        }
}

void Stops(WinDEFillGradient& fill)
{
    // Clears whatever stops the fill has, so that only these three at 0, 50 and 100 decide its
    // colours.
    fill.RemoveAllStops();
    fill.AddStop(CRefColour(RGB(240, 60, 30), nullptr), 0);
    fill.AddStop(CRefColour(RGB(250, 210, 50), nullptr), 50);
    fill.AddStop(CRefColour(RGB(40, 90, 220), nullptr), 100);
}

TEST(MapPicture, StarsThroughTheMapsOverAChequer)
{
    // Each entry paints one tile and is only run in the loop at the end. The entries refer to fade
    // and blue, which must therefore outlive the list's use.
    std::vector<std::function<void(Kernel::CBaseBitmap*)>> tiles;
    WinDETransLinear fade;
    fade.SetPoints(CPoint(0, 500), CPoint(1000, 500), CPoint());
    fade.RemoveAllStops();
    // Opaque at the left edge of the tile, falling to 90 of 255 at the right, so the chequer shows
    // through more and more.
    fade.AddStop(255, 0);
    fade.AddStop(90, 100);
    // Each maker returns a new object that its caller owns; a tile makes its fill just before
    // painting and deletes it afterwards.
    std::vector<std::function<WinDEFill*()>> fills = {
        [] { return new WinDEFillSolid(CRefColour(RGB(30, 120, 60), nullptr)); },
        [] {
            auto* f = new WinDEFillLinear;
            Stops(*f);
            f->SetPoints(CPoint(0, 0), CPoint(1000, 1000), CPoint());
            return f;
        },
        [] {
            auto* f = new WinDEFillRadial;
            Stops(*f);
            // Starts at the star's centre and reaches 480 units, the distance of its tips, so the
            // whole gradient falls within the star.
            f->SetPoints(CPoint(500, 520), CPoint(980, 520), CPoint());
            return f;
        },
        [] {
            auto* f = new WinDEFillConical;
            Stops(*f);
            f->SetPoints(CPoint(500, 520), CPoint(1000, 520), CPoint());
            return f;
        },
        [] {
            auto* f = new WinDEFillFractal;
            Stops(*f);
            f->SetResolution(64);
            f->SetPoints(CPoint(500, 500), CPoint(1000, 500), CPoint(500, 0));
            return f;
        },
        [] {
            auto* f = new WinDEFillFourColour;
            // Only the points are set for the four-colour and three-colour fills; their colours
            // are the ones the classes start with.
            f->SetPoints(CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000));
            return f;
        },
        [] {
            auto* f = new WinDEFillThreeColour;
            f->SetPoints(CPoint(0, 1000), CPoint(1000, 1000), CPoint(500, 0));
            return f;
        },
    };
    for (auto& make : fills)
        tiles.push_back([&fade, make](Kernel::CBaseBitmap* tile) {
            std::unique_ptr<WinDEFill> fill(make());
            Composite(tile, *fill, fade);
        });
    WinDEFillSolid blue(CRefColour(RGB(30, 70, 210), nullptr));
    std::vector<std::function<WinDETrans*()>> transparencies = {
        [] { return new WinDETransNone; },
        [] { return new WinDETransSolid(128); },
        [] {
            auto* t = new WinDETransRadial;
            t->SetPoints(CPoint(500, 520), CPoint(980, 520), CPoint());
            return t;
        },
        [] {
            auto* t = new WinDETransEllipse;
            // The two arms differ, 400 units across and 220 up, so the shape cannot be taken for
            // the radial one.
            t->SetPoints(CPoint(500, 520), CPoint(900, 520), CPoint(500, 300));
            return t;
        },
        [] {
            auto* t = new WinDETransConical;
            t->SetPoints(CPoint(500, 520), CPoint(1000, 520), CPoint());
            return t;
        },
        [] {
            auto* t = new WinDETransSquare;
            // Here both arms are 400 units long and at right angles.
            t->SetPoints(CPoint(500, 520), CPoint(900, 520), CPoint(500, 120));
            return t;
        },
        [] {
            auto* t = new WinDETransFractal;
            t->SetResolution(64);
            t->SetPoints(CPoint(500, 500), CPoint(1000, 500), CPoint(500, 0));
            return t;
        },
        [] {
            auto* t = new WinDETransFourColour;
            t->SetPoints(CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000));
            return t;
        },
    };
    for (auto& make : transparencies)
        tiles.push_back([&blue, make](Kernel::CBaseBitmap* tile) {
            std::unique_ptr<WinDETrans> trans(make());
            Composite(tile, blue, *trans);
        });

    // Rounds up so that a part-filled row still gets its space: seven fills and eight
    // transparencies make 15 tiles, and (15 + 4) / 5 = 3 rows.
    const int rows = int((tiles.size() + kColumns - 1) / kColumns);
    auto sheet = RasterTest::MakeBitmap(kColumns * (kTile + kGap) + kGap, rows * (kTile + kGap) + kGap, 0xFF808080);
    for (size_t i = 0; i < tiles.size(); ++i) {
        auto tile = RasterTest::MakeBitmap(kTile, kTile, 0xFFFFFFFF);
        tiles[i](tile.get());
        // Tiles fill the sheet row by row. Tile 7 is in column 2 of row 1, so it starts at 6 + 2 *
        // 166 = 338 across and 6 + 166 = 172 down.
        const int left = kGap + int(i % kColumns) * (kTile + kGap), top = kGap + int(i / kColumns) * (kTile + kGap);
        // Copied a line at a time, four bytes to a pixel, because a line of the sheet is longer
        // than a line of the tile.
        for (int y = 0; y < kTile; ++y)
            std::memcpy(sheet->GetBits(CPoint(left, top + y)), tile->GetBits(CPoint(0, y)), size_t(kTile) * 4);
    }
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    // Only the saving is checked; whether the stars look right is left to the person who opens the
    // picture.
    EXPECT_TRUE(sheet->Save(CString((std::string(VN_TEST_OUTPUT) + "/star-maps.png").c_str())));
}

} // namespace
