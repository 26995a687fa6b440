// A contact sheet of every fill kind these evaluators paint, and a 3 x 3
// mesh scanned bilinearly and bicubically, for a person to look at.
#include "../RasterPictures.h"
#include "../RasterTestSupport.h"
#include "../mesh/MeshTestSupport.h"

#include "model/colour/RefColour.h"
#include "model/fills/ColourCurve.h"
#include "model/fills/WinDEFillConical.h"
#include "model/fills/WinDEFillEllipse.h"
#include "model/fills/WinDEFillLinear.h"
#include "model/fills/WinDEFillRadial.h"
#include "model/fills/WinDEFillSolid.h"
#include "model/fills/WinDEFillSquare.h"
#include "model/fills/colourcurve/WinDEFillColourCurveConical.h"
#include "model/fills/colourcurve/WinDEFillColourCurveEllipse.h"
#include "model/fills/colourcurve/WinDEFillColourCurveLinear.h"
#include "model/fills/colourcurve/WinDEFillColourCurveRadial.h"
#include "model/fills/colourcurve/WinDEFillColourCurveSquare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

using RasterTest::MakeBitmap;

namespace {

// Four columns by four rows give 16 places, just as many as the tiles below. Another tile needs
// another row.
constexpr int kTileW = 200, kTileH = 150, kGap = 6, kColumns = 4, kRows = 4;

// The existing stops go first, because a new gradient already has some of its own. Positions run
// from 0 to 100.
void ThreeStops(WinDEFillGradient& fill)
{
    fill.RemoveAllStops();
    fill.AddStop(CRefColour(RGB(230, 30, 40), nullptr), 0);
    fill.AddStop(CRefColour(RGB(250, 220, 40), nullptr), 45);
    fill.AddStop(CRefColour(RGB(30, 60, 200), nullptr), 100);
}

// Each stop brings a curve over a range of positions. The second rises as a square and reaches
// 2025 * 100 / 2025 = 100 at 45. The third climbs steeply from 45: position 63 gives 18 * 300 / 55
// = 98, and from 64 on the minimum holds it at 100.
void ThreeCurves(WinDEFillColourCurve& fill)
{
    fill.RemoveAllStops();
    CColourCurve start, ease, steep;
    start.SetSamples(0, 0, [](int) { return 0; });
    ease.SetSamples(0, 45, [](int x) { return x * x * 100 / (45 * 45); });
    steep.SetSamples(45, 100, [](int x) { return std::min(100, (x - 45) * 300 / 55); });
    fill.AddStop(CRefColour(RGB(230, 30, 40), nullptr), start);
    fill.AddStop(CRefColour(RGB(250, 220, 40), nullptr), ease);
    fill.AddStop(CRefColour(RGB(30, 60, 200), nullptr), steep);
}

// Colours, bends and draws one mesh, so that the tiles made from it differ in interpolation alone.
// Three by three patches have four by four junctions, each with a colour of its own.
void PaintMesh(Kernel::CBaseBitmap* tile, LONG interpolation)
{
    MeshTest::ColourMesh mesh(false);
    mesh.Create(3, 3);
    mesh.SetInterpolation(interpolation);
    mesh.maxDiff = 8;
    // The junctions are collected after Create, as they are the mesh's own nodes; changes made
    // through them change the mesh.
    const auto g = MeshTest::Junctions(mesh);
    const auto& colours = RasterTest::kMeshColours;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            mesh.SetValue(g[r][c], GetRValue(colours[r][c]), GetGValue(colours[r][c]), GetBValue(colours[r][c]));
    // Bend the middle row's handles and pull a junction aside.
    g[1][1]->GetLink(MESH_EAST)->m_y += 0.12;
    g[2][2]->GetLink(MESH_WEST)->m_y -= 0.1;
    mesh.SetNodePosition(g[1][2], 0.72, 0.4);
    // Leaves a margin of 8 pixels, so the mesh covers 184 x 134 of the tile.
    mesh.Draw(tile, CRect(8, 8, kTileW - 8, kTileH - 8));
}

// Collects painters first and runs them afterwards, each on a fresh white tile that is then copied
// into its place on the sheet.
TEST(FillPicture, EveryKindOnOneSheet)
{
    std::vector<std::function<void(Kernel::CBaseBitmap*)>> tiles;
    // Turns a factory for a gradient into a painter. The factory is captured by value because the
    // painter runs after this call has returned, and the fill itself is made only when its tile is
    // painted.
    auto graded = [&](auto make) {
        tiles.push_back([make](Kernel::CBaseBitmap* tile) {
            auto fill = make();
            ThreeStops(*fill);
            fill->Render(tile, false, false, false);
        });
    };
    auto curved = [&](auto make) {
        tiles.push_back([make](Kernel::CBaseBitmap* tile) {
            auto fill = make();
            ThreeCurves(*fill);
            fill->Render(tile, false, false, false);
        });
    };
    tiles.push_back([](Kernel::CBaseBitmap* tile) { WinDEFillSolid(CRefColour(RGB(40, 150, 90), nullptr)).Render(tile, false, false, false); });
    graded([] { return std::make_unique<WinDEFillLinear>(); });
    graded([] { return std::make_unique<WinDEFillRadial>(); });
    graded([] { return std::make_unique<WinDEFillEllipse>(); });
    graded([] { return std::make_unique<WinDEFillConical>(); });
    graded([] { return std::make_unique<WinDEFillSquare>(); });
    // A rotated square and a shaded linear ramp through their own points.
    tiles.push_back([](Kernel::CBaseBitmap* tile) {
        WinDEFillSquare fill;
        ThreeStops(fill);
        // These points count only because the third argument of Render is true; the tiles above
        // pass false and leave the placing to Render.
        fill.SetPoints(CPoint(100, 75), CPoint(150, 45), CPoint(130, 125));
        fill.Render(tile, false, true, false);
    });
    tiles.push_back([](Kernel::CBaseBitmap* tile) {
        WinDEFillLinear fill;
        ThreeStops(fill);
        fill.SetShade(-40);
        fill.SetPoints(CPoint(30, 140), CPoint(170, 10), CPoint());
        fill.Render(tile, false, true, false);
    });
    curved([] { return std::make_unique<WinDEFillColourCurveLinear>(); });
    curved([] { return std::make_unique<WinDEFillColourCurveRadial>(); });
    curved([] { return std::make_unique<WinDEFillColourCurveEllipse>(); });
    curved([] { return std::make_unique<WinDEFillColourCurveConical>(); });
    curved([] { return std::make_unique<WinDEFillColourCurveSquare>(); });
    tiles.push_back([](Kernel::CBaseBitmap* tile) { PaintMesh(tile, CScanMesh::Bilinear); });
    tiles.push_back([](Kernel::CBaseBitmap* tile) { PaintMesh(tile, CScanMesh::BicubicCorners); });
    tiles.push_back([](Kernel::CBaseBitmap* tile) { PaintMesh(tile, CScanMesh::Bicubic); });
    // Checked before the layout, since a seventeenth tile would be copied below the end of the
    // sheet.
    ASSERT_LE(tiles.size(), size_t(kColumns * kRows));

    // There is a gap before each tile and one after the last: 4 * 206 + 6 = 830 wide and 4 * 156 +
    // 6 = 630 high.
    const int width = kColumns * (kTileW + kGap) + kGap, height = kRows * (kTileH + kGap) + kGap;
    auto sheet = MakeBitmap(width, height, 0xFF808080);
    for (size_t i = 0; i < tiles.size(); ++i) {
        auto tile = MakeBitmap(kTileW, kTileH, 0xFFFFFFFF);
        tiles[i](tile.get());
        // Fills the sheet row by row. Tile 5 is in column 1 of row 1, at left 6 + 206 = 212 and
        // top 6 + 156 = 162.
        const int left = kGap + int(i % kColumns) * (kTileW + kGap), top = kGap + int(i / kColumns) * (kTileH + kGap);
        for (int y = 0; y < kTileH; ++y) {
            // Addresses are fetched anew for each line, because a line of the sheet is longer than
            // a line of the tile.
            DWORD* to = reinterpret_cast<DWORD*>(sheet->GetBits(CPoint(left, top + y)));
            const DWORD* from = reinterpret_cast<const DWORD*>(tile->GetBits(CPoint(0, y)));
            for (int x = 0; x < kTileW; ++x)
                to[x] = from[x] | 0xFF000000;  // opaque in the picture
        }
    }
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string path = std::string(VN_TEST_OUTPUT) + "/fill-kinds.png";
    EXPECT_TRUE(sheet->Save(CString(path.c_str())));
}

} // namespace
