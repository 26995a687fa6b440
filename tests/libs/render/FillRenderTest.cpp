// Fills, transparencies and the rasteriser drawn into small bitmaps and read
// back pixel by pixel. Document units are device pixels here (identity
// transform), so a pixel's centre is at (x + 0.5, y + 0.5).
#include "RenderCheck.h"
#include <crtrand.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>
#include <gtest/gtest.h>

using namespace QuarnGDI;
using namespace rendercheck;

namespace {

const Q2DLtGeneral kIdentity;

Kernel::CPtr<CLtBitmap> Draw(const CFill &fill, const CFill *transparency = nullptr, int w = 101, int h = 21,
                             DWORD background = 0xFFFFFFFF)
{
    auto canvas = Canvas(w, h, background);
    EXPECT_TRUE(FillPolyPolygon(*canvas, RectRing(0, 0, w, h), kIdentity, fill, transparency));
    return canvas;
}

}  // namespace

TEST(QuarnGDIFill, LinearGradientIsHalfwayAtItsMidpoint)
{
    CFillLinear fill;
    fill.SetControls(Q2DDblPoint(0.5, 10), Q2DDblPoint(100.5, 10));  // black at column 0, white at column 100
    const auto b = Draw(fill);
    const DWORD mid = Pixel(*b, 50, 10);
    EXPECT_TRUE(Near(Red(mid), 128, 1) && Near(Green(mid), 128, 1) && Near(Blue(mid), 128, 1)) << std::hex << mid;
    EXPECT_EQ(Pixel(*b, 0, 10), 0xFF000000u);
    EXPECT_EQ(Pixel(*b, 100, 10), 0xFFFFFFFFu);
    // Across the axis nothing changes.
    EXPECT_EQ(Pixel(*b, 30, 0), Pixel(*b, 30, 20));
}

TEST(QuarnGDIFill, EasedStopShiftsTheMidpoint)
{
    CFillLinear fill;
    fill.SetControls(Q2DDblPoint(0.5, 10), Q2DDblPoint(100.5, 10));
    fill.Clear();
    CColourIntPair start(CRGBColour(0), 0);
    start.SetBezier(Q2DDblPoint(0.25, 0.75), Q2DDblPoint(0.25, 0.75));
    fill.Add(start);
    fill.Add(CColourIntPair(CRGBColour(RGB(255, 255, 255)), 10000));
    const auto b = Draw(fill);
    // At u = 0.3125 the curve stands at 0.6875 (its parameter 1/2).
    const DWORD p = Pixel(*b, 31, 10);
    EXPECT_TRUE(Near(Green(p), int(0.6875 * 255 + 0.5), 3)) << Green(p);
}

TEST(QuarnGDIFill, EasingHoldsAtItsStatedPoints)
{
    CColourIntPair pair;
    EXPECT_DOUBLE_EQ(pair.Ease(0.3), 0.3);  // straight without a curve
    pair.SetBezier(Q2DDblPoint(0.25, 0.75), Q2DDblPoint(0.25, 0.75));
    EXPECT_FALSE(pair.IsStraight());
    const struct {
        double u, eased;
    } points[] = { { 0, 0 }, { 1, 1 }, { 0.3125, 0.6875 } };
    for (auto &pt : points) EXPECT_NEAR(pair.Ease(pt.u), pt.eased, 1e-9) << pt.u;
    // Control points on the diagonal are a straight ease.
    pair.SetBezier(Q2DDblPoint(0.3, 0.3), Q2DDblPoint(0.7, 0.7));
    EXPECT_TRUE(pair.IsStraight());
    // Out of range requests clamp.
    pair.SetBezier(Q2DDblPoint(0.1, 0.9), Q2DDblPoint(0.2, 1.0));
    EXPECT_DOUBLE_EQ(pair.Ease(-3), 0);
    EXPECT_DOUBLE_EQ(pair.Ease(7), 1);
}

TEST(QuarnGDIFill, RadialGradientHasItsFirstColourAtTheCentreAndItsLastOnTheRim)
{
    CFillRadial fill;
    fill.SetControls(Q2DDblPoint(50.5, 50.5), Q2DDblPoint(90.5, 50.5));
    fill.Clear();
    fill.Add(CColourIntPair(CRGBColour(RGB(255, 0, 0)), 0));
    fill.Add(CColourIntPair(CRGBColour(RGB(0, 0, 255)), 10000));
    const auto b = Draw(fill, nullptr, 101, 101);
    EXPECT_EQ(Pixel(*b, 50, 50), 0xFFFF0000u);
    EXPECT_EQ(Pixel(*b, 90, 50), 0xFF0000FFu);   // on the rim
    EXPECT_EQ(Pixel(*b, 50, 10), 0xFF0000FFu);   // the rim all round
    EXPECT_EQ(Pixel(*b, 100, 100), 0xFF0000FFu); // beyond it the last colour
    const DWORD half = Pixel(*b, 70, 50);        // half way out
    EXPECT_TRUE(Near(Red(half), 128, 2) && Near(Blue(half), 128, 2)) << std::hex << half;
}

TEST(QuarnGDIFill, FlatTransparencyBlendsOverTheBackground)
{
    const CFillSolid red(RGB(255, 0, 0));
    const struct {
        int level, red, green;
    } cases[] = { { 255, 255, 0 }, { 128, 255, 127 }, { 64, 255, 191 }, { 0, 255, 255 } };
    for (const auto &c : cases) {
        const CTransparencyFlat flat(c.level);
        const auto b = Draw(red, &flat);
        const DWORD p = Pixel(*b, 10, 10);
        EXPECT_TRUE(Near(Red(p), c.red, 1) && Near(Green(p), c.green, 1) && Near(Blue(p), c.green, 1))
            << c.level << " " << std::hex << p;
        EXPECT_EQ(Alpha(p), 255);
    }
    // Over a transparent background the premultiplied result keeps the level as alpha.
    const CTransparencyFlat half(128);
    const auto clear = Draw(red, &half, 21, 21, 0);
    EXPECT_TRUE(Near(Alpha(Pixel(*clear, 5, 5)), 128, 1));
    EXPECT_TRUE(Near(Red(Pixel(*clear, 5, 5)), 128, 1));
}

TEST(QuarnGDIFill, GradedTransparencyFadesAlongItsAxis)
{
    CTransparencyLinear fade;  // 255 at the start, 0 at the end
    fade.SetControls(Q2DDblPoint(0.5, 0), Q2DDblPoint(100.5, 0));
    const auto b = Draw(CFillSolid(0), &fade);
    EXPECT_EQ(Green(Pixel(*b, 0, 5)), 0);
    EXPECT_EQ(Green(Pixel(*b, 100, 5)), 255);
    EXPECT_TRUE(Near(Green(Pixel(*b, 50, 5)), 127, 2));
}

TEST(QuarnGDIFill, EveryKindPaintsWithinItsColours)
{
    // Each kind, drawn over a canvas, covers it with opaque pixels of its own colours.
    std::vector<std::unique_ptr<CFill>> fills;
    fills.emplace_back(new CFillSolid(RGB(1, 2, 3)));
    fills.emplace_back(new CFillLinear);
    fills.emplace_back(new CFillRadial);
    fills.emplace_back(new CFillEllipse);
    fills.emplace_back(new CFillConical);
    fills.emplace_back(new CFillSquare);
    fills.emplace_back(new CFillThreeColour);
    fills.emplace_back(new CFillFourColour);
    fills.emplace_back(new CFillFractal);
    auto *mesh = new CFillBitmapMesh;
    mesh->Create(3, 3);
    mesh->SetNodeColour(4, CRGBColour(RGB(255, 0, 0)));
    fills.emplace_back(mesh);
    auto *discrete = new CFillDiscreteMesh;
    discrete->SetMesh(*mesh);
    fills.emplace_back(discrete);
    auto *bitmap = new CFillBitmap;
    Kernel::CPtr<CLtBitmap> picture(new CLtBitmap(4, 4, 24));
    bitmap->SetBitmapForFill(picture);
    fills.emplace_back(bitmap);
    const Q2DLtGeneral toDevice(0.1, 0, 0, 0, 0.1, 0);  // the default layout (0..1000) onto 100 pixels
    for (auto &f : fills) {
        SCOPED_TRACE(f->GetRuntimeClass()->m_lpszClassName);
        auto canvas = Canvas(100, 100, 0);
        ASSERT_TRUE(FillPolyPolygon(*canvas, RectRing(0, 0, 1000, 1000), toDevice, *f, nullptr));
        for (int y = 0; y < 100; y += 11)
            for (int x = 0; x < 100; x += 13) ASSERT_EQ(Alpha(Pixel(*canvas, x, y)), 255) << x << "," << y;
    }
    // The mesh's red node shows in the middle.
    auto canvas = Canvas(100, 100, 0);
    FillPolyPolygon(*canvas, RectRing(0, 0, 1000, 1000), toDevice, *discrete, nullptr);
    EXPECT_GT(Red(Pixel(*canvas, 50, 50)), 240);
    EXPECT_LT(Green(Pixel(*canvas, 50, 50)), 15);
    // The white corner node (a pixel centre lies half a pixel in from it).
    EXPECT_GT(Green(Pixel(*canvas, 0, 0)), 245);
    EXPECT_EQ(Red(Pixel(*canvas, 0, 0)), 255);
}

TEST(QuarnGDIFill, FourColourCornersTakeTheirStops)
{
    CFillFourColour fill;  // red, green, blue, yellow
    fill.SetControls(Q2DDblPoint(0.5, 100.5), Q2DDblPoint(100.5, 100.5), Q2DDblPoint(0.5, 0.5),
                     Q2DDblPoint(100.5, 0.5));
    const auto b = Draw(fill, nullptr, 101, 101);
    EXPECT_EQ(Pixel(*b, 0, 100), 0xFFFF0000u);   // P0: stop 0
    EXPECT_EQ(Pixel(*b, 100, 100), 0xFF00FF00u); // P1: stop 1
    EXPECT_EQ(Pixel(*b, 100, 0), 0xFF0000FFu);   // P3, the opposite corner: stop 2
    EXPECT_EQ(Pixel(*b, 0, 0), 0xFFFFFF00u);     // P2: stop 3
}

TEST(QuarnGDIFill, FractalDrawsTheSamePixelsFromTheSameSeed)
{
    CFillFractal fill;
    fill.SetSeed(1234);
    fill.SetResolution(32);
    fill.SetControls(Q2DDblPoint(32, 32), Q2DDblPoint(64, 32), Q2DDblPoint(32, 0));
    const auto first = Draw(fill, nullptr, 64, 64);
    // Whatever the generator did in between.
    for (int i = 0; i < 17; ++i) vn_rand();
    const auto second = Draw(fill, nullptr, 64, 64);
    EXPECT_TRUE(*first == *second);
    fill.SetSeed(1235);
    const auto other = Draw(fill, nullptr, 64, 64);
    EXPECT_FALSE(*first == *other);
    // A pattern with texture: not one flat colour.
    EXPECT_NE(Pixel(*first, 3, 3), Pixel(*first, 40, 20));
}

TEST(QuarnGDIFill, FractalPatternFillsEveryCellFromTheSeedAlone)
{
    CFillFractal fill;
    fill.SetSeed(7);
    std::vector<BYTE> a, b;
    fill.GeneratePattern(a);
    vn_srand(99);
    fill.GeneratePattern(b);
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.size(), 128u * 128u);
    EXPECT_EQ(std::count(a.begin(), a.end(), 0), 0);
}

TEST(QuarnGDIFill, NoneFillLeavesTheCanvasAndNoneTransparencyIsOpaque)
{
    const auto b = Draw(CFillNone());
    EXPECT_EQ(Pixel(*b, 5, 5), 0xFFFFFFFFu);
    const CTransparencyNone opaque;
    const auto c = Draw(CFillSolid(RGB(0, 0, 255)), &opaque);
    EXPECT_EQ(Pixel(*c, 5, 5), 0xFF0000FFu);
    // The shared null fill given as a transparency lets everything show too.
    const auto d = Draw(CFillSolid(RGB(0, 0, 255)), &CFill::GetNull());
    EXPECT_EQ(Pixel(*d, 5, 5), 0xFF0000FFu);
}

TEST(QuarnGDIFill, ShadeLightensAndDarkens)
{
    CFillSolid fill(RGB(100, 100, 100));
    fill.SetShade(100);
    EXPECT_EQ(Pixel(*Draw(fill), 3, 3), 0xFFFFFFFFu);
    fill.SetShade(-100);
    EXPECT_EQ(Pixel(*Draw(fill), 3, 3), 0xFF000000u);
    fill.SetShade(-50);
    EXPECT_EQ(Pixel(*Draw(fill), 3, 3), 0xFF323232u);
}

TEST(QuarnGDIFill, TransformMovesTheGeometryAndRefusesCollapse)
{
    CFillEllipse fill;
    fill.Transform(CRect(0, 0, 1000, 1000), CRect(100, 200, 300, 600));
    EXPECT_EQ(fill.GetControl(0), Q2DDblPoint(200, 400));
    EXPECT_EQ(fill.GetControl(1), Q2DDblPoint(300, 400));
    EXPECT_EQ(fill.GetControl(2), Q2DDblPoint(200, 200));
    fill.Transform(Q2DLtGeneral(1, 0, 0, 0, 0, 0));  // flattens the frame into a line
    EXPECT_EQ(fill.GetControl(2), Q2DDblPoint(200, 200));
}

// ---- the rasteriser ---------------------------------------------------------

namespace {

// A five-pointed star drawn in one stroke, so that its centre is wound twice.
Q2DArrayPoint Star()
{
    Q2DArrayPoint pts;
    for (int i = 0; i < 5; ++i) {
        const double a = -Q2D_PI / 2 + i * 4 * Q2D_PI / 5;
        pts.Add(int(std::lround(50 + 45 * std::cos(a))), int(std::lround(50 + 45 * std::sin(a))));
    }
    return pts;
}

Kernel::CPtr<CLtBitmap> Mask(int w, int h)
{
    return Kernel::CPtr<CLtBitmap>(new CLtBitmap(w, h, 8));
}

BYTE At(const CLtBitmap &m, int x, int y)
{
    return m.GetBits(CPoint(0, y))[x];
}

}  // namespace

TEST(QuarnGDIRasteriser, StarCentreIsAHoleOnlyUnderEvenOdd)
{
    const Q2DArrayPoint star = Star();
    const int count = static_cast<int>(star.GetSize());
    for (const TagPolyFillMode mode : { PolyFill_Alternate, PolyFill_Winding }) {
        SCOPED_TRACE(mode);
        auto mask = Mask(100, 100);
        const TagPolyFillMode old = SetPolygonFillMode(mode);
        ASSERT_TRUE(IPolyPolygon(mask, star.GetData(), &count, 1, kIdentity, DrawQuality_High));
        SetPolygonFillMode(old);
        EXPECT_EQ(At(*mask, 50, 52), mode == PolyFill_Winding ? 255 : 0);  // the pentagon in the middle
        EXPECT_EQ(At(*mask, 50, 12), 255);                                // inside the top point
        EXPECT_EQ(At(*mask, 2, 2), 0);                                    // outside
    }
}

TEST(QuarnGDIRasteriser, EdgesGetTheirShareOfCoverage)
{
    // A rectangle from x = 10.25 to 20.75 (mapped by a quarter-pixel shift)
    // and from y = 4 to 8: edge pixels get the part of their width inside.
    auto mask = Mask(32, 12);
    Q2DArrayPoint pts(CRect(41, 16, 83, 32));
    const int n = 4;
    const Q2DLtGeneral quarter(0.25, 0, 0, 0, 0.25, 0);
    ASSERT_TRUE(IPolyPolygon(mask, pts.GetData(), &n, 1, quarter, DrawQuality_High));
    EXPECT_TRUE(Near(At(*mask, 10, 6), 191, 1));  // three quarters
    EXPECT_EQ(At(*mask, 15, 6), 255);
    EXPECT_TRUE(Near(At(*mask, 20, 6), 191, 1));
    EXPECT_EQ(At(*mask, 21, 6), 0);
    EXPECT_EQ(At(*mask, 15, 3), 0);
    EXPECT_EQ(At(*mask, 15, 4), 255);
    EXPECT_EQ(At(*mask, 15, 8), 0);
    // Draft quality: whole pixels by their centres.
    ASSERT_TRUE(IPolyPolygon(mask, pts.GetData(), &n, 1, quarter, DrawQuality_Draft));
    EXPECT_EQ(At(*mask, 10, 6), 255);
    EXPECT_EQ(At(*mask, 20, 6), 255);
    EXPECT_EQ(At(*mask, 9, 6), 0);
}

TEST(QuarnGDIRasteriser, WritesTheWholeClipAndNothingBeyond)
{
    auto mask = Mask(20, 20);
    for (int y = 0; y < 20; ++y) memset(mask->GetBits(CPoint(0, y)), 7, 20);
    mask->SetClipRect(CRect(5, 5, 15, 15));
    Q2DArrayPoint pts(CRect(-100, -100, 100, 100));
    const int n = 4;
    ASSERT_TRUE(IPolyPolygon(mask, pts.GetData(), &n, 1, kIdentity, DrawQuality_High));
    EXPECT_EQ(At(*mask, 5, 5), 255);
    EXPECT_EQ(At(*mask, 14, 14), 255);
    EXPECT_EQ(At(*mask, 4, 5), 7);
    EXPECT_EQ(At(*mask, 15, 15), 7);
    // Nothing in the clip: cleared.
    Q2DArrayPoint away(CRect(1000, 1000, 1100, 1100));
    ASSERT_TRUE(IPolyPolygon(mask, away.GetData(), &n, 1, kIdentity, DrawQuality_High));
    EXPECT_EQ(At(*mask, 10, 10), 0);
    EXPECT_EQ(At(*mask, 4, 5), 7);
}

TEST(QuarnGDIRasteriser, ManyHolesBeginningOnOneRowCutTheShapeAroundThem)
{
    // Triangles listed out of order, whose tops all begin on one
    // sub-scanline inside a frame already under way, cut holes under the
    // even-odd rule: each pixel inside the frame is full less what the one
    // triangle over it covers when drawn alone.
    const int kShapes = 60, w = 4 * kShapes + 8, h = 12;
    const Q2DLtGeneral quarter(0.25, 0, 0, 0, 0.25, 0);
    std::vector<int> order(kShapes);
    for (int i = 0; i < kShapes; ++i) order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    const CRect frame(1, 1, w - 1, h - 1);
    std::vector<std::vector<POINT>> rings {
        { { 4 * frame.left, 4 * frame.top }, { 4 * frame.right, 4 * frame.top },
          { 4 * frame.right, 4 * frame.bottom }, { 4 * frame.left, 4 * frame.bottom } }
    };
    for (const int i : order) {
        const LONG x = 4 * (4 + 4 * i);
        rings.push_back({ { x + 1, 12 }, { x + 13, 12 }, { x + 7, 40 } });
    }
    std::vector<POINT> all;
    std::vector<int> counts;
    for (const auto &ring : rings) {
        all.insert(all.end(), ring.begin(), ring.end());
        counts.push_back(int(ring.size()));
    }
    const TagPolyFillMode old = SetPolygonFillMode(PolyFill_Alternate);
    auto together = Mask(w, h);
    ASSERT_TRUE(IPolyPolygon(together, all.data(), counts.data(), int(counts.size()), quarter, DrawQuality_High));
    std::vector<int> expected(size_t(w * h), 0);
    for (int y = frame.top; y < frame.bottom; ++y)
        for (int x = frame.left; x < frame.right; ++x) expected[size_t(y * w + x)] = 255;
    for (size_t r = 1; r < rings.size(); ++r) {
        auto alone = Mask(w, h);
        const int n = int(rings[r].size());
        ASSERT_TRUE(IPolyPolygon(alone, rings[r].data(), &n, 1, quarter, DrawQuality_High));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) expected[size_t(y * w + x)] -= At(*alone, x, y);
    }
    SetPolygonFillMode(old);
    // Coverage is rounded once per pixel: a hole's edge may round apart by one.
    int differing = 0, cut = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int e = expected[size_t(y * w + x)];
            differing += std::abs(At(*together, x, y) - e) > 1;
            cut += e < 128 && y >= frame.top && y < frame.bottom && x >= frame.left && x < frame.right;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(cut, kShapes * 4);
}

TEST(QuarnGDIRasteriser, RefusesWhatIsNotACoverageBitmapOrBadCounts)
{
    auto colour = Kernel::CPtr<CLtBitmap>(new CLtBitmap(4, 4, 32));
    Q2DArrayPoint pts(CRect(0, 0, 4, 4));
    const int n = 4, bad = -1;
    EXPECT_FALSE(IPolyPolygon(colour, pts.GetData(), &n, 1, kIdentity, DrawQuality_High));
    auto mask = Mask(4, 4);
    EXPECT_FALSE(IPolyPolygon(mask, pts.GetData(), &bad, 1, kIdentity, DrawQuality_High));
    EXPECT_FALSE(IPolyPolygon(nullptr, pts.GetData(), &n, 1, kIdentity, DrawQuality_High));
    // Points that are not numbers are dropped, not drawn.
    const Q2DLtGeneral broken(std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 1, 0);
    EXPECT_TRUE(IPolyPolygon(mask, pts.GetData(), &n, 1, broken, DrawQuality_High));
    EXPECT_EQ(At(*mask, 1, 1), 0);
}

namespace {

// One pixel of an opaque colour over a premultiplied pixel through coverage
// c: each channel colour * c / 255 + pixel * (255 - c) / 255, each rounded.
DWORD OverOnePixel(DWORD pixel, DWORD colour, unsigned c)
{
    DWORD out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned s = (colour >> shift) & 0xFF, d = (pixel >> shift) & 0xFF;
        out |= DWORD(std::lround(s * c / 255.0) + std::lround(d * (255 - c) / 255.0)) << shift;
    }
    return out;
}

}  // namespace

TEST(QuarnGDIRasteriser, OpaqueFillBlendsEachPixelByItsCoverage)
{
    // Random polygons over random pixels, on canvases of widths that are
    // and are not whole fours: every pixel is the one-pixel blend of the
    // colour through the coverage the rasteriser gives the same polygon.
    std::mt19937 random(5);
    const TagDrawQuality qualities[] = { DrawQuality_Draft, DrawQuality_Low, DrawQuality_Medium, DrawQuality_High };
    for (int round = 0; round < 60; ++round) {
        const int w = 1 + int(random() % 45), h = 1 + int(random() % 23);
        const TagDrawQuality quality = qualities[round % 4];
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << w << " x " << h);
        auto canvas = Canvas(w, h);
        std::vector<DWORD> before;
        for (int y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<DWORD *>(canvas->GetBits(CPoint(0, y)));
            for (int x = 0; x < w; ++x) {
                const unsigned a = round % 2 ? 255 : random() % 256;
                row[x] = (a << 24) | ((random() % (a + 1)) << 16) | ((random() % (a + 1)) << 8) | (random() % (a + 1));
                before.push_back(row[x]);
            }
        }
        // In hundredths of a pixel, within the canvas (so that the coverage
        // mask and the fill's own place their edges alike).
        Q2DArrayPoint pts;
        for (int i = 0, n = 3 + int(random() % 6); i < n; ++i) pts.Add(int(random() % (w * 100)), int(random() % (h * 100)));
        const Q2DPolyPolygon shape(pts);
        const Q2DLtGeneral hundredths(0.01, 0, 0, 0, 0.01, 0);
        const DWORD colour = 0xFF000000u | (random() & 0xFFFFFF);
        ASSERT_TRUE(FillPolyPolygon(*canvas, shape, hundredths, CFillSolid(RGB(colour >> 16, colour >> 8, colour)),
                                    nullptr, PolyFill_Winding, quality));
        auto mask = Mask(w, h);
        const TagPolyFillMode old = SetPolygonFillMode(PolyFill_Winding);
        ASSERT_TRUE(IPolyPolygon(mask, shape, hundredths, quality));
        SetPolygonFillMode(old);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const DWORD expected = OverOnePixel(before[size_t(y * w + x)], colour, At(*mask, x, y));
                if (Pixel(*canvas, x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << x << ", " << y << ": " << std::hex << Pixel(*canvas, x, y) << " for " << expected;
            }
    }
}
