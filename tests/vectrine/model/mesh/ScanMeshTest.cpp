// Scanning a mesh into a bitmap: how patches are cut, which are scanned,
// and the values the pixels get.
#include "../RasterTestSupport.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace MeshTest;
using RasterTest::MakeBitmap;
using RasterTest::Pixel;

namespace {

// A 1 x 1 mesh with a colour at each corner.
void ColourCorners(ColourMesh& mesh)
{
    // Indexed [row][column], so g[0][1] is the east end of the first row. The four colours all
    // differ, which lets a swapped or repeated corner show up.
    const auto g = Junctions(mesh);
    mesh.SetValue(g[0][0], 0, 0, 0);
    mesh.SetValue(g[0][1], 200, 0, 40);
    mesh.SetValue(g[1][0], 0, 100, 80);
    mesh.SetValue(g[1][1], 255, 255, 120);
}

// Straight edges need no cutting, so the quality setting must not change the count: one patch, one
// quadrilateral at 0, 5 and 10.
TEST(ScanMesh, OneStraightPatchIsOneQuadrilateralWithItsCornerValues)
{
    for (LONG quality : { 0, 5, 10 }) {
        ColourMesh mesh;
        mesh.Create(1, 1);
        ColourCorners(mesh);
        mesh.SetQuality(quality);
        auto bitmap = MakeBitmap(64, 48);
        mesh.Draw(bitmap.get(), CRect(0, 0, 64, 48));
        // Has to stop the test on failure, because quads[0] is read next.
        ASSERT_EQ(mesh.quads.size(), 1u) << quality;
        // A set leaves the order of the vertices open, yet a corner used twice would shrink it to
        // three entries and fail.
        std::set<std::array<double, 3>> corners;
        for (const CPolyScan_Vertex& v : mesh.quads[0])
            corners.insert({ v.channel[0], v.channel[1], v.channel[2] });
        EXPECT_EQ(corners, (std::set<std::array<double, 3>> { { 0, 0, 0 }, { 200, 0, 40 }, { 0, 100, 80 }, { 255, 255, 120 } }));
    }
}

TEST(ScanMesh, BilinearPixelsFollowTheFormula)
{
    ColourMesh mesh;
    mesh.Create(1, 1);
    ColourCorners(mesh);
    mesh.SetInterpolation(CScanMesh::Bilinear);
    auto bitmap = MakeBitmap(100, 50);
    mesh.Draw(bitmap.get(), CRect(0, 0, 100, 50));
    for (auto [x, y] : { std::pair { 0, 0 }, { 99, 0 }, { 37, 21 }, { 80, 49 }, { 50, 25 } }) {
        // Values are taken at pixel centres: x = 37 of 100 gives u = 0.375 and y = 21 of 50 gives
        // v = 0.43. Red is then 75 + 0.16125 * 55 = 83.87, which rounds to 84.
        const double u = (x + 0.5) / 100, v = (y + 0.5) / 50;
        auto formula = [&](double q00, double q10, double q01, double q11) {
            return int(std::floor(q00 + u * (q10 - q00) + v * (q01 - q00) + u * v * (q00 - q10 - q01 + q11) + 0.5));
        };
        const COLORREF c = Pixel(*bitmap, x, y);
        // The arguments run north-west, north-east, south-west, south-east. One step of difference
        // is allowed for rounding in the scan.
        EXPECT_NEAR(GetRValue(c), formula(0, 200, 0, 255), 1) << x << "," << y;
        EXPECT_NEAR(GetGValue(c), formula(0, 0, 100, 255), 1) << x << "," << y;
        EXPECT_NEAR(GetBValue(c), formula(0, 40, 80, 120), 1) << x << "," << y;
    }
}

TEST(ScanMesh, BicubicCornersUnderMirrorEdgesEqualsTheMirroredSamples)
{
    ColourMesh mesh;
    mesh.Create(1, 1);
    ColourCorners(mesh);
    // Small cells are needed because the expected values follow a curve, while a single large cell
    // would miss it between its corners.
    mesh.maxDiff = 4;
    auto bitmap = MakeBitmap(64, 64);
    mesh.Draw(bitmap.get(), CRect(0, 0, 64, 64));
    EXPECT_GT(mesh.quads.size(), 100u);
    // Mirrored at every side, the 4 x 4 samples of a 1 x 1 patch reduce to
    // the corners: the near corner weighted w(0) + w(2), the other w(-1) + w(1).
    auto weight = [](double t, bool other) {
        // Added up, the near weight is 1 - 3t² + 2t³ and the other 3t² - 2t³. They sum to 1 and
        // are both 0.5 at t = 0.5, so the result stays between the corner values.
        const double wm = 0.5 * t * t * t - t * t + 0.5 * t, w0 = 2.5 * t * t * t - 3.5 * t * t + 1;
        const double w1 = -2.5 * t * t * t + 4 * t * t - 0.5 * t, w2 = -0.5 * t * t * t + 0.5 * t * t;
        return other ? w1 + wm : w0 + w2;
    };
    for (auto [x, y] : { std::pair { 10, 50 }, { 31, 31 }, { 60, 5 } }) {
        const double u = (x + 0.5) / 64, v = (y + 0.5) / 64;
        // Red is 0 at both western corners, so only the eastern 200 and 255 contribute.
        const double expected = weight(v, false) * (weight(u, false) * 0 + weight(u, true) * 200) +
                                weight(v, true) * (weight(u, false) * 0 + weight(u, true) * 255);
        EXPECT_NEAR(GetRValue(Pixel(*bitmap, x, y)), std::clamp(expected, 0.0, 255.0), 1.0) << x << "," << y;
    }
}

TEST(ScanMesh, ClipInsideOnePatchScansOnlyThatPatch)
{
    ColourMesh mesh;
    mesh.Create(4, 4);
    auto bitmap = MakeBitmap(400, 400);
    // Each patch is 100 pixels wide and high, so x 220 to 260 falls in column 2 and y 120 to 180
    // in row 1. The mesh is still drawn over the full 400 x 400.
    bitmap->SetClipRect(CRect(220, 120, 260, 180));  // inside patch row 1, column 2
    mesh.Draw(bitmap.get(), CRect(0, 0, 400, 400));
    ASSERT_EQ(mesh.patches.size(), 1u);
    // A patch is reported by its north-west junction, which has the same row and column as the
    // patch.
    EXPECT_EQ(mesh.patches[0], Junctions(mesh)[1][2]);
    EXPECT_FALSE(mesh.quads.empty());
}

TEST(ScanMesh, NothingScannedOutsideTheMeshOrWithAnUnknownInterpolation)
{
    struct Case {
        const char* what;
        CRect clip;
        LONG interpolation;
    } cases[] = {
        { "clip outside the mesh", CRect(150, 150, 200, 200), CScanMesh::BicubicCorners },
        { "interpolation 3", CRect(0, 0, 200, 200), 3 },
    };
    for (const Case& c : cases) {
        ColourMesh mesh;
        mesh.Create(2, 2);
        mesh.SetInterpolation(c.interpolation);
        // A fill other than white, so that the check below can tell a cleared pixel from an
        // untouched one.
        auto bitmap = MakeBitmap(200, 200, 0x12345678);
        bitmap->SetClipRect(c.clip);
        mesh.Draw(bitmap.get(), CRect(0, 0, 100, 100));
        EXPECT_TRUE(mesh.quads.empty()) << c.what;
        // Still cleared to white.
        EXPECT_EQ(Pixel(*bitmap, c.clip.left + 5, c.clip.top + 5), RGB(255, 255, 255)) << c.what;
    }
}

TEST(ScanMesh, DegenerateTargetsLeaveTheBitmapAlone)
{
    // One pixel of width, no height, and neither: each is too small to draw into.
    for (CRect rect : { CRect(0, 0, 1, 50), CRect(10, 10, 50, 10), CRect(0, 0, 0, 0) }) {
        ColourMesh mesh;
        mesh.Create(1, 1);
        auto bitmap = MakeBitmap(60, 60, 0x00ABCDEF);
        mesh.Draw(bitmap.get(), rect);
        // Even the clearing to white is skipped, unlike a draw that merely finds no patch to scan.
        EXPECT_EQ(RasterTest::Raw(*bitmap, 5, 5), 0x00ABCDEFu);
        EXPECT_TRUE(mesh.quads.empty());
    }
}

TEST(ScanMesh, QualityAboveTenBehavesAsTen)
{
    auto draw = [](LONG quality) {
        ColourMesh mesh(false);
        mesh.Create(2, 2);
        // Bends the first edge away from a straight line. With straight edges each quality would
        // give the same count and the test would prove nothing.
        Junctions(mesh)[0][0]->GetLink(MESH_EAST)->m_y = 0.3;
        mesh.SetQuality(quality);
        auto bitmap = MakeBitmap(80, 80);
        mesh.Draw(bitmap.get(), CRect(0, 0, 80, 80));
        return mesh.quads.size();
    };
    EXPECT_EQ(draw(14), draw(10));
    // Shows that quality matters for this mesh, without which the equality above could hold
    // trivially.
    EXPECT_GT(draw(10), draw(0));
}

} // namespace
