// Contact sheets for a person to look at: the pattern fills (bitmap tiles,
// plasma, four and three corners), and every transparency kind's levels
// laid as the opacity of a blue over a chequer.
#include "../../RasterPictures.h"
#include "../../RasterTestSupport.h"

#include "model/bitmaps/BitmapTable.h"
#include "model/bitmaps/LockedLTB.h"
#include "model/colour/RefColour.h"
#include "model/fills/WinDEFillBitmap.h"
#include "model/fills/WinDEFillFourColour.h"
#include "model/fills/WinDEFillFractal.h"
#include "model/fills/WinDEFillThreeColour.h"
#include "model/transparency/WinDETransBitmap.h"
#include "model/transparency/WinDETransConical.h"
#include "model/transparency/WinDETransEllipse.h"
#include "model/transparency/WinDETransFourColour.h"
#include "model/transparency/WinDETransFractal.h"
#include "model/transparency/WinDETransLinear.h"
#include "model/transparency/WinDETransNone.h"
#include "model/transparency/WinDETransRadial.h"
#include "model/transparency/WinDETransSolid.h"
#include "model/transparency/WinDETransSquare.h"
#include "model/transparency/WinDETransThreeColour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

using RasterTest::MakeBitmap;

namespace {

// Lays separately painted 200 x 150 tiles on a grey sheet, four to a row, and saves it as a PNG.
// Each test fills a list with functions that paint one tile, and WriteSheet runs them in order, so
// their place in the list is their place on the sheet. The transparency tiles go through
// OverChequer first, which turns levels into a visible blend. Both tests add the shared picture
// before any tile is painted, because the bitmap kinds look it up by name. No pixel is compared
// here; WriteSheet checks that the file was saved.
constexpr int kTileW = 200, kTileH = 150, kGap = 6, kColumns = 4;
constexpr LPCTSTR kPicture = _T("pattern-sheet-picture");

// Clears the stops first, since a new fill comes with some of its own that would mix with these
// three. Taking the gradient base lets the bitmap and plasma fills share it.
void ThreeStops(WinDEFillGradient& fill)
{
    fill.RemoveAllStops();
    fill.AddStop(CRefColour(RGB(20, 20, 90), nullptr), 0);
    fill.AddStop(CRefColour(RGB(230, 80, 40), nullptr), 55);
    fill.AddStop(CRefColour(RGB(255, 240, 200), nullptr), 100);
}

void WriteSheet(const std::vector<std::function<void(Kernel::CBaseBitmap*)>>& tiles, const char* name)
{
    // Rounds up so that a part-filled row still counts: nine tiles give (9 + 3) / 4 = 3 rows.
    const int rows = int((tiles.size() + kColumns - 1) / kColumns);
    const int width = kColumns * (kTileW + kGap) + kGap, height = rows * (kTileH + kGap) + kGap;
    auto sheet = MakeBitmap(width, height, 0xFF808080);
    for (size_t i = 0; i < tiles.size(); ++i) {
        // Each tile is painted on a fresh white bitmap of its own, so nothing spills over its
        // neighbours and places left unpainted show white.
        auto tile = MakeBitmap(kTileW, kTileH, 0xFFFFFFFF);
        tiles[i](tile.get());
        // Tile 5 is in column 1 of row 1, so its left is 6 + 206 = 212 and its top 6 + 156 = 162.
        const int left = kGap + int(i % kColumns) * (kTileW + kGap), top = kGap + int(i / kColumns) * (kTileH + kGap);
        for (int y = 0; y < kTileH; ++y) {
            // The address is asked for again in each row, so the copy does not depend on the row
            // length or row order of either bitmap. The casts need 32-bit pixels.
            DWORD* to = reinterpret_cast<DWORD*>(sheet->GetBits(CPoint(left, top + y)));
            const DWORD* from = reinterpret_cast<const DWORD*>(tile->GetBits(CPoint(0, y)));
            // The top byte is forced to opaque because painters may leave it at zero, as
            // OverChequer does.
            for (int x = 0; x < kTileW; ++x)
                to[x] = from[x] | 0xFF000000;
        }
    }
    // Makes missing parent folders too and accepts a folder that is already there.
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    EXPECT_TRUE(sheet->Save(CString((std::string(VN_TEST_OUTPUT) + "/" + name).c_str())));
}

TEST(PatternPicture, PatternFillsOnOneSheet)
{
    CRefBitmap keep;
    RasterTest::AddPicture(keep, kPicture);
    std::vector<std::function<void(Kernel::CBaseBitmap*)>> tiles;
    // The flag is captured by value, since the tile is painted later in WriteSheet, when the loop
    // variable is gone.
    for (bool inverted : { false, true })
        tiles.push_back([inverted](Kernel::CBaseBitmap* tile) {
            WinDEFillBitmap fill;
            fill.SetBitmapName(kPicture);
            fill.SetInvertedTiling(inverted);
            // Turned a little and shrunk so several tiles show.
            fill.SetPoints(CPoint(60, 50), CPoint(78, 56), CPoint(66, 32));
            fill.Render(tile, false, true, false);
        });
    tiles.push_back([](Kernel::CBaseBitmap* tile) {
        WinDEFillBitmap fill;
        fill.SetBitmapName(kPicture);
        ThreeStops(fill);
        fill.SetColourise(true);
        // No points were set, so the second argument is false and the picture is fitted to the
        // tile.
        fill.Render(tile, false, false, false);
    });
    for (bool inverted : { false, true })
        tiles.push_back([inverted](Kernel::CBaseBitmap* tile) {
            WinDEFillFractal fill;
            ThreeStops(fill);
            // A fixed seed gives both tiles the same plasma, so the tiling flag is the only
            // difference between them.
            fill.SetSeed(1234);
            fill.SetResolution(64);
            fill.SetInvertedTiling(inverted);
            fill.Render(tile, false, false, false);
        });
    tiles.push_back([](Kernel::CBaseBitmap* tile) {
        WinDEFillFourColour fill;
        fill.SetPoints(CPoint(20, 20), CPoint(180, 30), CPoint(30, 130));
        fill.Render(tile, false, true, false);
    });
    tiles.push_back([](Kernel::CBaseBitmap* tile) {
        WinDEFillFourColour fill;
        fill.SetInvertedTiling(true);
        // The corners span about 60 x 60 of the 200 x 150 tile, which leaves room for the repeats
        // to show.
        fill.SetPoints(CPoint(40, 30), CPoint(100, 40), CPoint(45, 90));
        fill.Render(tile, false, true, false);
    });
    tiles.push_back([](Kernel::CBaseBitmap* tile) {
        WinDEFillThreeColour fill;
        fill.SetPoints(CPoint(20, 130), CPoint(180, 130), CPoint(100, 10));
        fill.Render(tile, false, true, false);
    });
    tiles.push_back([](Kernel::CBaseBitmap* tile) {
        WinDEFillThreeColour fill;
        fill.SetInvertedTiling(true);
        // Kept to 70 x 70 for the same reason, unlike the triangle before it, which nearly fills
        // its tile.
        fill.SetPoints(CPoint(30, 100), CPoint(100, 100), CPoint(30, 30));
        fill.Render(tile, false, true, false);
    });
    WriteSheet(tiles, "pattern-fills.png");
}

// The transparency's levels (the preview's grey, inverted) as the opacity
// of a blue laid over a chequer.
void OverChequer(Kernel::CBaseBitmap* tile, WinDETrans& trans)
{
    auto levels = MakeBitmap(kTileW, kTileH, 0);
    trans.Render(levels.get(), false, false, false);
    const COLORREF blue = RGB(30, 70, 210);
    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x) {
            // The preview is grey, so any channel would do. Black gives level 255, solid blue, and
            // white gives 0, bare chequer.
            const int level = 255 - GetRValue(RasterTest::Pixel(*levels, x, y));
            // Squares of 12 pixels: (13, 5) adds 1 + 0, which is odd and light, while (13, 14)
            // adds 1 + 1 and is dark.
            const int chequer = ((x / 12) + (y / 12)) % 2 ? 235 : 120;
            // Adding 127 rounds to the nearest value. Level 255 returns the colour exactly and
            // level 0 the chequer. At level 128, 210 over 120 gives 42247 / 255 = 165.
            auto mix = [&](int c) { return (c * level + chequer * (255 - level) + 127) / 255; };
            // Blue goes into the lowest byte and the top byte stays zero until WriteSheet sets it.
            DWORD* out = reinterpret_cast<DWORD*>(tile->GetBits(CPoint(x, y)));
            *out = DWORD(mix(GetBValue(blue))) | DWORD(mix(GetGValue(blue))) << 8 | DWORD(mix(GetRValue(blue))) << 16;
        }
}

TEST(PatternPicture, EveryTransparencyKindOverAChequer)
{
    CRefBitmap keep;
    RasterTest::AddPicture(keep, kPicture);
    // Each entry makes a new object and hands its ownership to the caller. Eleven kinds fill three
    // rows but for the last place, which stays grey.
    std::vector<std::function<WinDETrans*()>> kinds = {
        [] { return new WinDETransNone; },
        [] { return new WinDETransSolid(128); },
        [] { return new WinDETransLinear; },
        [] { return new WinDETransRadial; },
        [] { return new WinDETransEllipse; },
        [] { return new WinDETransConical; },
        [] { return new WinDETransSquare; },
        [] {
            auto* bitmap = new WinDETransBitmap;
            bitmap->SetBitmapName(kPicture);
            return bitmap;
        },
        [] {
            // Seed and resolution are fixed so that the sheet can be compared with one from an
            // earlier run.
            auto* fractal = new WinDETransFractal;
            fractal->SetSeed(99);
            fractal->SetResolution(64);
            return fractal;
        },
        [] { return new WinDETransFourColour; },
        [] { return new WinDETransThreeColour; },
    };
    std::vector<std::function<void(Kernel::CBaseBitmap*)>> tiles;
    // The loop variable is a reference, but the capture copies the function, so the tile does not
    // depend on the list.
    for (auto& make : kinds)
        tiles.push_back([make](Kernel::CBaseBitmap* tile) {
            // The object is made only when its tile is painted and is destroyed right after.
            std::unique_ptr<WinDETrans> trans(make());
            OverChequer(tile, *trans);
        });
    WriteSheet(tiles, "transparency-kinds.png");
}

} // namespace
