// A sheet for a person to look at: a star painted by the style renderer's
// polygon painter over a chequer, once per fill kind (opaque) and once per
// transparency kind (a solid blue), then the transparencies' grey previews.
#include "../../RasterPictures.h"
#include "../../RasterTestSupport.h"
#include "../../mesh/MeshTestSupport.h"

#include "model/colour/RefColour.h"
#include "model/draw/StylePolygon.h"
#include "model/fills/ColourCurve.h"
#include "model/fills/WinDEFillBitmap.h"
#include "model/fills/WinDEFillBlend.h"
#include "model/fills/WinDEFillConical.h"
#include "model/fills/WinDEFillEllipse.h"
#include "model/fills/WinDEFillFourColour.h"
#include "model/fills/WinDEFillFractal.h"
#include "model/fills/WinDEFillLinear.h"
#include "model/fills/WinDEFillMesh.h"
#include "model/fills/WinDEFillRadial.h"
#include "model/fills/WinDEFillSolid.h"
#include "model/fills/WinDEFillSquare.h"
#include "model/fills/WinDEFillThreeColour.h"
#include "model/fills/colourcurve/WinDEFillColourCurveBitmap.h"
#include "model/fills/colourcurve/WinDEFillColourCurveConical.h"
#include "model/fills/colourcurve/WinDEFillColourCurveEllipse.h"
#include "model/fills/colourcurve/WinDEFillColourCurveLinear.h"
#include "model/fills/colourcurve/WinDEFillColourCurveRadial.h"
#include "model/fills/colourcurve/WinDEFillColourCurveSquare.h"
#include "model/mesh/FillMesh.h"
#include "model/transparency/WinDETransBitmap.h"
#include "model/transparency/WinDETransBlend.h"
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
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

// The tile's side, the space around each tile and the tiles in a row, in pixels. PaintStar's scale
// of 0.16 is tied to kTile.
constexpr int kTile = 160, kGap = 6, kColumns = 6;
// The bitmap fills and transparencies refer to their picture by this name, so it must be the one
// the test registers with AddPicture.
constexpr LPCTSTR kPicture = _T("star-sheet-picture");

// A five-pointed star in object units (0..1000); the renderer's transform
// takes them to the tile at 0.16.
std::vector<POINT> Star()
{
    std::vector<POINT> points;
    for (int i = 0; i < 10; ++i) {
        // Ten points, 36 degrees apart. Starting at minus a quarter turn puts the first at the
        // top, since y grows downwards.
        const double a = 3.14159265358979 * i / 5 - 3.14159265358979 / 2;
        // Even points are tips and odd ones the notches between them. The first tip is (500, 520 -
        // 480) = (500, 40), which lands at about (80, 6) on the tile.
        const double r = i % 2 ? 200 : 480;
        points.push_back({ LONG(500 + r * std::cos(a)), LONG(520 + r * std::sin(a)) });
    }
    return points;
}

// Writes four bytes for each pixel, so the tile must be 32-bit and at least kTile each way.
void Chequer(Kernel::CBaseBitmap* tile)
{
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            // Squares of 10 pixels alternate between two greys, beginning with 140 at the top
            // left. With all three colour bytes equal, their order does not matter.
            const BYTE v = ((x / 10) + (y / 10)) % 2 ? 235 : 140;
            BYTE* p = tile->GetBits(CPoint(x, y));
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
}

// Paints one tile: the chequer first, so that whatever the transparency lets through can be seen,
// then the star. The target only points to the tile, the fill and the transparency, so all three
// must live until the render call returns.
void PaintStar(Kernel::CBaseBitmap* tile, const WinDEFill& fill, const WinDETrans& trans)
{
    Chequer(tile);
    CStyleRenderTarget target;
    CRect whole(0, 0, kTile, kTile);
    target.clipRects.Add(whole);
    // 1000 object units times 0.16 is 160, exactly one tile.
    target.transform.Set(0.16, 0, 0, 0, 0.16, 0);
    target.bitmap = tile;
    target.fill = &fill;
    target.transparency = &trans;
    const std::vector<POINT> star = Star();
    const int count = int(star.size());
    // The third argument is an array with one point count per polygon. One polygon makes it the
    // address of a single int.
    RenderStylePolygon(target, star.data(), &count, 1);
}

template <class Fill> std::unique_ptr<WinDEFill> ThreeStops(CPoint a, CPoint b, CPoint c)
{
    auto fill = std::make_unique<Fill>();
    // Clears any stops the new fill already has, so that the three added below are the only ones.
    fill->RemoveAllStops();
    fill->AddStop(CRefColour(RGB(240, 60, 30), nullptr), 0);
    fill->AddStop(CRefColour(RGB(250, 210, 50), nullptr), 50);
    fill->AddStop(CRefColour(RGB(40, 90, 220), nullptr), 100);
    fill->SetPoints(a, b, c);
    // Comes back as the base type. A caller that needs a setter of the concrete fill casts it down
    // to the type it named as the template argument.
    return fill;
}

// Three stops whose curves ease in and then rise steeply.
template <class Fill> std::unique_ptr<WinDEFill> ThreeCurves(CPoint a, CPoint b, CPoint c)
{
    auto fill = std::make_unique<Fill>();
    fill->RemoveAllStops();
    CColourCurve start, ease, steep;
    // A single sample: the first colour's curve is just 0 at position 0.
    start.SetSamples(0, 0, [](int) { return 0; });
    // Rises as a square from 0 to 100 at position 45. In whole numbers, position 22 gives 48400 /
    // 2025 = 23, well below the 48 of a straight line.
    ease.SetSamples(0, 45, [](int x) { return x * x * 100 / (45 * 45); });
    // Starts where the ease ends and climbs about 5.5 a step. Position 63 gives 98, 64 would give
    // 103, and min holds it at 100 from there on.
    steep.SetSamples(45, 100, [](int x) { return std::min(100, (x - 45) * 300 / 55); });
    fill->AddStop(CRefColour(RGB(230, 30, 40), nullptr), start);
    fill->AddStop(CRefColour(RGB(250, 220, 40), nullptr), ease);
    fill->AddStop(CRefColour(RGB(30, 60, 200), nullptr), steep);
    fill->SetPoints(a, b, c);
    return fill;
}

std::unique_ptr<WinDEFill> Mesh(LONG interpolation)
{
    auto mesh = std::make_unique<CFillMesh>();
    // Three patches each way have four junctions each way, which is why the colour loops below run
    // to 4.
    mesh->Create(3, 3);
    // The mesh covers the whole 1000 x 1000 object square, so no part of the star falls outside
    // it.
    mesh->SetRect(CRect(0, 0, 1000, 1000));
    mesh->SetInterpolation(interpolation);
    // Looked up only after Create, since the nodes have to exist first; g[r][c] leads to the node
    // at row r, column c.
    const auto g = MeshTest::Junctions(*mesh);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            mesh->SetNodeColour(g[size_t(r)][size_t(c)], CRefColour(RasterTest::kMeshColours[r][c], nullptr));
    auto fill = std::make_unique<WinDEFillMesh>();
    // release ends this function's ownership, so the mesh is not deleted on return and the fill
    // can go on using it.
    fill->SetMesh(mesh.release());
    return fill;
}

// Returns functions that make the fills, not the fills themselves, so each one is built when its
// tile is painted. The order of the list is the order of the tiles on the sheet.
std::vector<std::function<std::unique_ptr<WinDEFill>()>> Fills()
{
    // The lambdas copy these points with [=], because they are called after this function has
    // returned and its locals are gone.
    const CPoint centre(500, 520), none;
    return {
        [] { return std::make_unique<WinDEFillSolid>(CRefColour(RGB(30, 120, 60), nullptr)); },
        [=] { return ThreeStops<WinDEFillLinear>(CPoint(0, 0), CPoint(1000, 1000), none); },
        [=] { return ThreeStops<WinDEFillRadial>(centre, CPoint(980, 520), none); },
        [=] { return ThreeStops<WinDEFillEllipse>(centre, CPoint(950, 520), CPoint(500, 300)); },
        [=] { return ThreeStops<WinDEFillConical>(centre, CPoint(1000, 520), none); },
        [=] { return ThreeStops<WinDEFillSquare>(centre, CPoint(900, 520), CPoint(500, 120)); },
        [] {
            auto fill = std::make_unique<WinDEFillBitmap>();
            fill->SetBitmapName(kPicture);
            // The three points span only part of the star, so the tile also shows what the fill
            // does beyond them.
            fill->SetPoints(CPoint(300, 300), CPoint(550, 380), CPoint(380, 80));
            return std::unique_ptr<WinDEFill>(std::move(fill));
        },
        [] {
            auto fill = std::make_unique<WinDEFillBitmap>();
            fill->SetBitmapName(kPicture);
            fill->SetInvertedTiling(true);
            // The same points as the tile before, so the two differ only by the inverted tiling.
            fill->SetPoints(CPoint(300, 300), CPoint(550, 380), CPoint(380, 80));
            return std::unique_ptr<WinDEFill>(std::move(fill));
        },
        [] {
            auto fill = ThreeStops<WinDEFillFractal>(CPoint(500, 500), CPoint(1000, 500), CPoint(500, 0));
            // The cast is valid because ThreeStops has just made this very type. Setting the seed
            // explicitly keeps the pattern from depending on a default.
            static_cast<WinDEFillFractal&>(*fill).SetSeed(1234);
            static_cast<WinDEFillFractal&>(*fill).SetResolution(64);
            return fill;
        },
        [] {
            auto fill = std::make_unique<WinDEFillFourColour>();
            // Only the points are set here, so the tile shows the colours that the fill is
            // constructed with.
            fill->SetPoints(CPoint(100, 100), CPoint(900, 100), CPoint(100, 950));
            return std::unique_ptr<WinDEFill>(std::move(fill));
        },
        [] {
            auto fill = std::make_unique<WinDEFillFourColour>();
            fill->SetInvertedTiling(true);
            // A smaller area than in the tile before, which leaves room in the star for the
            // mirrored repeats.
            fill->SetPoints(CPoint(300, 300), CPoint(600, 300), CPoint(300, 600));
            return std::unique_ptr<WinDEFill>(std::move(fill));
        },
        [] {
            auto fill = std::make_unique<WinDEFillThreeColour>();
            fill->SetPoints(CPoint(50, 1000), CPoint(950, 1000), CPoint(500, 40));
            return std::unique_ptr<WinDEFill>(std::move(fill));
        },
        [] {
            auto fill = std::make_unique<WinDEFillThreeColour>();
            fill->SetInvertedTiling(true);
            // Again a smaller area than the plain three-colour tile, so that the repeats fall
            // within the star.
            fill->SetPoints(CPoint(300, 600), CPoint(650, 600), CPoint(300, 250));
            return std::unique_ptr<WinDEFill>(std::move(fill));
        },
        [] { return Mesh(CScanMesh::Bilinear); },
        [] { return Mesh(CScanMesh::Bicubic); },
        [=] {
            // One input varies from left to right and the other is flat, so in the tile the linear
            // grade should still be recognisable under the solid's tint.
            auto first = ThreeStops<WinDEFillLinear>(CPoint(0, 0), CPoint(1000, 0), none);
            WinDEFillSolid second(CRefColour(RGB(30, 200, 200), nullptr));
            return std::unique_ptr<WinDEFill>(std::make_unique<WinDEFillBlend>(*first, second, 50));
        },
        [=] { return ThreeCurves<WinDEFillColourCurveLinear>(CPoint(0, 0), CPoint(1000, 1000), none); },
        [=] { return ThreeCurves<WinDEFillColourCurveRadial>(centre, CPoint(980, 520), none); },
        [=] { return ThreeCurves<WinDEFillColourCurveEllipse>(centre, CPoint(950, 520), CPoint(500, 300)); },
        [=] { return ThreeCurves<WinDEFillColourCurveConical>(centre, CPoint(1000, 520), none); },
        [] {
            auto fill = ThreeCurves<WinDEFillColourCurveBitmap>(CPoint(300, 300), CPoint(550, 380), CPoint(380, 80));
            // ThreeCurves has set the stops and the points; the picture and the colourising belong
            // to the concrete class, hence the casts.
            static_cast<WinDEFillColourCurveBitmap&>(*fill).SetBitmapName(kPicture);
            static_cast<WinDEFillColourCurveBitmap&>(*fill).SetColourise(true);
            return fill;
        },
        [=] { return ThreeCurves<WinDEFillColourCurveSquare>(centre, CPoint(900, 520), CPoint(500, 120)); },
    };
}

std::vector<std::function<std::unique_ptr<WinDETrans>()>> Transparencies()
{
    // Takes the unique_ptr by value, so it works for each concrete type, sets the points while
    // that type is still known and then moves the object into a base pointer.
    const auto set = [](auto trans, CPoint a, CPoint b, CPoint c) {
        trans->SetPoints(a, b, c);
        return std::unique_ptr<WinDETrans>(std::move(trans));
    };
    const CPoint centre(500, 520), none;
    return {
        [] { return std::make_unique<WinDETransNone>(); },
        [] { return std::make_unique<WinDETransSolid>(128); },
        [=] { return set(std::make_unique<WinDETransLinear>(), CPoint(0, 500), CPoint(1000, 500), none); },
        [=] { return set(std::make_unique<WinDETransRadial>(), centre, CPoint(980, 520), none); },
        [=] { return set(std::make_unique<WinDETransEllipse>(), centre, CPoint(900, 520), CPoint(500, 300)); },
        [=] { return set(std::make_unique<WinDETransConical>(), centre, CPoint(1000, 520), none); },
        [=] {
            auto trans = std::make_unique<WinDETransBitmap>();
            // Set before the pointer is moved into set, as it comes back as a base pointer.
            trans->SetBitmapName(kPicture);
            return set(std::move(trans), CPoint(300, 300), CPoint(550, 380), CPoint(380, 80));
        },
        [=] {
            auto trans = std::make_unique<WinDETransFractal>();
            trans->SetResolution(64);
            return set(std::move(trans), CPoint(500, 500), CPoint(1000, 500), CPoint(500, 0));
        },
        [=] { return set(std::make_unique<WinDETransSquare>(), centre, CPoint(900, 520), CPoint(500, 120)); },
        [=] { return set(std::make_unique<WinDETransFourColour>(), CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000)); },
        [=] {
            return set(std::make_unique<WinDETransThreeColour>(), CPoint(50, 1000), CPoint(950, 1000),
                       CPoint(500, 40));
        },
        [=] {
            // The first input changes from left to right and the second is constant, as in the
            // blended fill above.
            WinDETransLinear first;
            first.SetPoints(CPoint(0, 500), CPoint(1000, 500), none);
            WinDETransSolid second(40);
            return std::unique_ptr<WinDETrans>(std::make_unique<WinDETransBlend>(first, second, 50));
        },
    };
}

TEST(MapPicture, StarsThroughTheStyleRendererOverAChequer)
{
    // Stays in scope for the whole test. The fills are only built in the loop near the end, and by
    // then they need the picture under its name.
    CRefBitmap keep;
    RasterTest::AddPicture(keep, kPicture);
    std::vector<std::function<void(Kernel::CBaseBitmap*)>> tiles;
    WinDETransNone opaque;
    // Each painter copies its make, because the vector returned by Fills is gone after the loop.
    // opaque can be captured by reference, as it lives until the end of the test.
    for (auto& make : Fills())
        tiles.push_back([&opaque, make](Kernel::CBaseBitmap* tile) { PaintStar(tile, *make(), opaque); });
    // The row of transparencies starts on a row of its own.
    while (tiles.size() % kColumns)
        tiles.push_back([](Kernel::CBaseBitmap* tile) { Chequer(tile); });
    // The 22 fills have been padded with two bare chequers to 24, four full rows. The 12
    // transparencies then take two rows, and their previews the last two.
    WinDEFillSolid blue(CRefColour(RGB(30, 70, 210), nullptr));
    for (auto& make : Transparencies())
        tiles.push_back([&blue, make](Kernel::CBaseBitmap* tile) { PaintStar(tile, blue, *make()); });
    // The previews are rendered straight into the tile, with no star and no chequer beneath them.
    for (auto& make : Transparencies())
        tiles.push_back([make](Kernel::CBaseBitmap* tile) { make()->Render(tile, false, false, false); });

    // Rounds up, so a last row that is only partly filled still gets its space: (48 + 5) / 6 = 8.
    const int rows = int((tiles.size() + kColumns - 1) / kColumns);
    // One gap more than there are tiles each way gives a border on all sides. For six columns the
    // width is 6 * 166 + 6 = 1002.
    auto sheet = RasterTest::MakeBitmap(kColumns * (kTile + kGap) + kGap, rows * (kTile + kGap) + kGap, 0xFF808080);
    for (size_t i = 0; i < tiles.size(); ++i) {
        // Each painter gets a bitmap of its own, so it can draw from (0, 0) and cannot spill over
        // into a neighbour.
        auto tile = RasterTest::MakeBitmap(kTile, kTile, 0xFFFFFFFF);
        tiles[i](tile.get());
        // Tile 7 is in column 1 of row 1, so its left and top are both 6 + 166 = 172.
        const int left = kGap + int(i % kColumns) * (kTile + kGap), top = kGap + int(i / kColumns) * (kTile + kGap);
        for (int y = 0; y < kTile; ++y) {
            // Both row addresses are asked for again on each row, so the copy does not depend on
            // how either bitmap lays out its rows.
            DWORD* to = reinterpret_cast<DWORD*>(sheet->GetBits(CPoint(left, top + y)));
            const DWORD* from = reinterpret_cast<const DWORD*>(tile->GetBits(CPoint(0, y)));
            // Alpha is forced to opaque while copying, so that whatever a painter left in that
            // byte cannot make the saved picture see-through.
            for (int x = 0; x < kTile; ++x)
                to[x] = from[x] | 0xFF000000;
        }
    }
    // Save needs the directory to be there. One that already exists is not an error, while a
    // failure to create it throws and fails the test.
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    EXPECT_TRUE(sheet->Save(CString((std::string(VN_TEST_OUTPUT) + "/star-maps.png").c_str())));
}

} // namespace
