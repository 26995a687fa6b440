// Brush strokes: the band's width follows the pen pressure along the path,
// the helper's shapes answer hit tests, vector brushes bend along the path by
// their sections, brushes are shared in archives and kept in files of their own.
#include "RenderCheck.h"
#include <Kernel/ProcessorFeatures.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace QuarnGDI;
using namespace rendercheck;

namespace stroketest {

const CFillSolid kInk(RGB(0, 0, 0));

CPressureProfile Profile(std::initializer_list<Q2DDblPoint> nodes)
{
    CPressureProfile p;
    for (const Q2DDblPoint &n : nodes) p.AddLine(n);
    return p;
}

// Ink across the line (in pixels) at column x, black over white.
double InkAcross(const CBitmapRC &rc, int x, int h)
{
    double sum = 0;
    for (int y = 0; y < h; ++y) sum += (255 - Green(rc.GetPixel(x, y))) / 255.0;
    return sum;
}

Q2DPolyCurve Line(int x0, int y0, int x1, int y1)
{
    Q2DPolyCurve path;
    auto *c = new Q2DCurve;
    c->StartCurve(CPoint(x0, y0));
    c->AddLine(CPoint(x1, y1));
    path.Add(c);
    return path;
}

TEST(QuarnGDIStroke, WidthFollowsThePressureProfileAlongTheStroke)
{
    const struct {
        const char *name;
        CPressureProfile profile;
        double upper, lower, widthScale;
        // Width at a fraction of the stroke, as a share of the style's width.
        std::vector<std::pair<double, double>> expected;
    } cases[] = {
        { "swelling", Profile({ { 0, 0.1 }, { 1, 1 } }), 1, 0, 1,
          { { 0.1, 0.19 }, { 0.25, 0.325 }, { 0.5, 0.55 }, { 0.75, 0.775 }, { 0.95, 0.955 } } },
        { "swell and taper, stretched from length 2", Profile({ { 0, 0.1 }, { 1, 1 }, { 2, 0.1 } }), 1, 0, 1,
          { { 0.1, 0.28 }, { 0.25, 0.55 }, { 0.5, 1.0 }, { 0.75, 0.55 } } },
        { "range 0.4 to 0.8, half the effect", Profile({ { 0, 0 }, { 1, 1 } }), 0.8, 0.4, 0.5,
          { { 0.1, 0.72 }, { 0.5, 0.8 }, { 0.9, 0.88 } } },
        { "flat", CPressureProfile(), 1, 0, 1, { { 0.2, 1 }, { 0.8, 1 } } },
    };
    constexpr int kX0 = 20, kLength = 400, kWidth = 40, kH = 60;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CBitmapRC rc;
        ASSERT_TRUE(rc.Create(kX0 * 2 + kLength, kH));
        CRenderContextStack stack(&rc);
        CLineStyleStroke style(kWidth);
        CStroke_Pressure &pressure = style.GetStroke().GetPressure();
        pressure.SetPressure(&c.profile);
        pressure.SetPressureRange(&c.upper, &c.lower);
        pressure.m_widthScale = c.widthScale;
        CPenSession pen(&stack, &kInk, nullptr, &style);
        stack.DrawPolyCurve(Line(kX0, kH / 2, kX0 + kLength, kH / 2));
        for (const auto &[fraction, share] : c.expected) {
            const int x = kX0 + int(fraction * kLength);
            EXPECT_NEAR(InkAcross(rc, x, kH), share * kWidth, 0.6) << fraction;
            EXPECT_NEAR(pressure.GetWidthFactorAt((x + 0.5 - kX0) / kLength), share, 0.01) << fraction;
        }
    }
}

TEST(QuarnGDIStroke, BandHasRoundEndsAndJoinsWithoutGaps)
{
    CBitmapRC rc;
    ASSERT_TRUE(rc.Create(200, 200));
    CRenderContextStack stack(&rc);
    CLineStyleStroke style(20);
    CPenSession pen(&stack, &kInk, nullptr, &style);
    Q2DPolyCurve path;
    auto *c = new Q2DCurve;
    c->StartCurve(CPoint(40, 40));
    c->AddLine(CPoint(160, 40));
    c->AddLine(CPoint(160, 160));
    path.Add(c);
    stack.DrawPolyCurve(path);
    // The outer corner of the join is round: ink at the diagonal within the
    // radius, none beyond it; the ends reach a half width beyond the end points.
    EXPECT_EQ(rc.GetPixel(165, 35), 0xFF000000u);
    EXPECT_EQ(rc.GetPixel(168, 32), 0xFFFFFFFFu);
    EXPECT_EQ(rc.GetPixel(32, 40), 0xFF000000u);
    EXPECT_EQ(rc.GetPixel(28, 40), 0xFFFFFFFFu);
    EXPECT_EQ(rc.GetPixel(160, 168), 0xFF000000u);
    // Under the winding rule overlaps are ink once: the inside of the corner is solid.
    EXPECT_EQ(rc.GetPixel(152, 48), 0xFF000000u);
}

TEST(QuarnGDIStroke, HelperShapesAnswerHitTestsAlongThePressure)
{
    CLineStyleStroke style(100);
    const CPressureProfile taper = Profile({ { 0, 1 }, { 1, 0 } });
    style.GetStroke().GetPressure().SetPressure(&taper);
    CStrokeHelper helper(style, Q2DLtGeneral());
    const POINT pts[] = { { 0, 0 }, { 1000, 0 } };
    helper.Generate(pts, 2, false);
    ASSERT_GT(helper.GetShapeCount(), 0);
    const struct {
        double x, y;
        bool inside;
    } probes[] = {
        { 100, 40, true },    // width 90 there: half 45
        { 100, 47, false },
        { 900, 4, true },     // width 10: half 5
        { 900, 8, false },
        { -30, 0, true },     // the round start
        { 1010, 0, false },   // the end has no width left
        { 500, 25, true },    // on the band's edge counts
    };
    for (const auto &p : probes) EXPECT_EQ(helper.IsInside(p.x, p.y), p.inside) << p.x << "," << p.y;
}

TEST(QuarnGDIStroke, StrokesShareTheirBrushThroughAnArchive)
{
    Kernel::CPtr<CStroke_Brush> brush(new CStroke_Brush);
    brush->SetLabel(_T("Charcoal"));
    CLineStyleStroke a(300), b(500);
    a.GetStroke().SetBrush(brush);
    b.GetStroke().SetBrush(brush);
    const auto bytes = StoreArchive([&](CArchive &ar) { ar << static_cast<const CObject *>(&a) << static_cast<const CObject *>(&b); });
    CObject *la = nullptr, *lb = nullptr;
    LoadArchive(bytes, [&](CArchive &ar) { ar >> la >> lb; });
    auto *sa = dynamic_cast<CLineStyleStroke *>(la), *sb = dynamic_cast<CLineStyleStroke *>(lb);
    ASSERT_TRUE(sa && sb);
    EXPECT_TRUE(*sa == a && *sb == b);
    ASSERT_NE(sa->GetStroke().GetBrush(), nullptr);
    EXPECT_EQ(sa->GetStroke().GetBrush(), sb->GetStroke().GetBrush());
    EXPECT_EQ(std::memcmp(&sa->GetStroke().GetBrush()->GetID(), &brush->GetID(), sizeof(GUID)), 0);
    delete la;
    delete lb;
}

TEST(QuarnGDIStroke, BrushIdentityFollowsCopiesNotAssignments)
{
    CStroke_Brush a;
    a.SetLabel(_T("Ink"));
    const CStroke_Brush copy(a);
    EXPECT_EQ(std::memcmp(&copy.GetID(), &a.GetID(), sizeof(GUID)), 0);
    CStroke_Brush other;
    other = a;
    EXPECT_NE(std::memcmp(&other.GetID(), &a.GetID(), sizeof(GUID)), 0);
    EXPECT_TRUE(other == a);
}

TEST(QuarnGDIStroke, BrushFilesSaveLoadAndStoreSafely)
{
    char dir[] = "/tmp/quarngdi-brush-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const CString folder(dir), other = folder + _T("/copies");
    ASSERT_EQ(mkdir((std::string(dir) + "/copies").c_str(), 0700), 0);

    CStroke_Brush brush;
    brush.SetLabel(_T("Chalk"));
    Kernel::CPtr<CLtBitmap> texture(new CLtBitmap(8, 4, 32));
    reinterpret_cast<DWORD *>(texture->GetBits(CPoint(0, 1)))[3] = 0xFF336699u;
    brush.SetTexture(texture, nullptr);
    brush.SetRepeatAreas({ { 0, 0, false }, { 0.25, 3, true }, { 0.75, 0, false } });
    brush.SetFileName(folder + _T("/Chalk.vnr"));
    ASSERT_TRUE(brush.SerializeFile(FALSE));

    CStroke_Brush read;
    read.SetFileName(folder + _T("/Chalk.vnr"));
    ASSERT_TRUE(read.SerializeFile(TRUE));
    EXPECT_TRUE(read == brush);
    EXPECT_EQ(std::memcmp(&read.GetID(), &brush.GetID(), sizeof(GUID)), 0);

    // A damaged file fails and leaves the brush as it was.
    FILE *f = std::fopen((std::string(dir) + "/Bad.vnr").c_str(), "wb");
    std::fputs("not a brush", f);
    std::fclose(f);
    CStroke_Brush untouched(read);
    untouched.SetFileName(folder + _T("/Bad.vnr"));
    EXPECT_FALSE(untouched.SerializeFile(TRUE));
    EXPECT_TRUE(untouched == read);

    EXPECT_TRUE(CStroke_Brush::StoreProxy(folder, other, _T("Chalk.vnr")));
    CStroke_Brush stored;
    stored.SetFileName(other + _T("/Chalk.vnr"));
    EXPECT_TRUE(stored.SerializeFile(TRUE));
    EXPECT_TRUE(stored == brush);
    for (LPCTSTR bad : { _T("../Chalk.vnr"), _T("sub/Chalk.vnr"), _T(""), _T("..") })
        EXPECT_FALSE(CStroke_Brush::StoreProxy(folder, other, bad));
    EXPECT_FALSE(CStroke_Brush::StoreProxy(folder, other, _T("Bad.vnr")));

    for (const char *name : { "/Chalk.vnr", "/Bad.vnr", "/copies/Chalk.vnr" }) unlink((std::string(dir) + name).c_str());
    rmdir((std::string(dir) + "/copies").c_str());
    rmdir(dir);
}

// A unit-square rectangle as a vector brush item's curve.
CStrokeVectorItem::Curve UnitRect(double u0, double v0, double u1, double v1)
{
    Q2DCurve c;
    c.AddRect(CRect(int(u0 * 1000), int(v0 * 1000), int(u1 * 1000), int(v1 * 1000)));
    const Q2DLtGeneral toUnit(0.001, 0, 0, 0, 0.001, 0);
    return CStrokeVectorItem::MakeCurve(c, toUnit);
}

CStrokeVectorDesc OneItem(const CStrokeVectorItem::Curve &curve, COLORREF colour, const CFill *pTransparency = nullptr)
{
    CStrokeVectorDesc desc;
    desc.Add(CStrokeVectorItem({ curve }, CFillSolid(colour), pTransparency));
    return desc;
}

// The runs of red along row y: their starts and ends (x).
std::vector<std::pair<int, int>> RedRuns(const CBitmapRC &rc, int y, int w)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < w; ++x) {
        const DWORD p = rc.GetPixel(x, y);
        const bool red = Red(p) > 200 && Green(p) < 100;
        if (red && (runs.empty() || runs.back().second != x - 1)) runs.push_back({ x, x });
        else if (red) runs.back().second = x;
    }
    return runs;
}

TEST(QuarnGDIStroke, VectorBrushBendsItsSectionsAlongTheStroke)
{
    // A red square in the middle of the brush (its body), head and tail a quarter each.
    const CStrokeVectorDesc desc = OneItem(UnitRect(0.4, 0.2, 0.6, 0.8), RGB(255, 0, 0));
    const std::vector<CStrokeRepeatArea> sections { { 0, 0, false }, { 0.25, 1, true }, { 0.75, 0, false } };
    const struct {
        const char *name;
        std::vector<CStrokeRepeatArea> areas;
        int method;
        size_t runs;
    } cases[] = {
        // Stretched whole: one run from 0.4 to 0.6 of the stroke.
        { "no sections", {}, 0, 1 },
        { "body stretched", sections, 0, 1 },
        // The body's natural length is half the width (20): 380 / 20 copies.
        { "body repeated", sections, 1, 19 },
        // Two parts in turn, each 10 long: 38 copies; the red ending each
        // first part runs on into the second part after it.
        { "2-Part", sections, 2, 38 },
    };
    constexpr int kX0 = 20, kLength = 400, kWidth = 40, kH = 80;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Kernel::CPtr<CStroke_Brush> brush(new CStroke_Brush);
        brush->SetVectorDesc(&desc);
        std::vector<CStrokeRepeatArea> areas = c.areas;
        if (!areas.empty()) areas[1].method = c.method;
        brush->SetRepeatAreas(areas);
        CBitmapRC rc;
        ASSERT_TRUE(rc.Create(kX0 * 2 + kLength, kH));
        CRenderContextStack stack(&rc);
        CLineStyleStroke style(kWidth);
        style.GetStroke().SetBrush(brush);
        CPenSession pen(&stack, &kInk, nullptr, &style);
        stack.DrawPolyCurve(Line(kX0, kH / 2, kX0 + kLength, kH / 2));
        const auto runs = RedRuns(rc, kH / 2, kX0 * 2 + kLength);
        EXPECT_EQ(runs.size(), c.method == 2 ? c.runs / 2 : c.runs);
        if (c.areas.empty() && runs.size() == 1) {
            EXPECT_NEAR(runs[0].first, kX0 + 0.4 * kLength, 1.5);
            EXPECT_NEAR(runs[0].second, kX0 + 0.6 * kLength, 1.5);
        }
        // Across: the square runs from 0.2 to 0.8 of the 40-unit band; no pen ink anywhere.
        const int mid = runs.empty() ? 0 : (runs[0].first + runs[0].second) / 2;
        EXPECT_GT(Red(rc.GetPixel(mid, kH / 2 - 10)), 200);
        EXPECT_EQ(rc.GetPixel(mid, kH / 2 - 14), 0xFFFFFFFFu);
        for (int x = 0; x < kX0 * 2 + kLength; x += 7) {
            const DWORD p = rc.GetPixel(x, kH / 2 + 1);
            EXPECT_FALSE(Red(p) < 50 && Green(p) < 50) << x;
        }
    }
}

TEST(QuarnGDIStroke, VectorBrushStandsUprightFollowsPressureAndTakesTheStrokeOpacity)
{
    // The item fills the upper half of the unit square (y upward).
    const CTransparencyFlat half(128);
    const CStrokeVectorDesc desc = OneItem(UnitRect(0, 0.5, 1, 1), RGB(255, 0, 0), &half);
    Kernel::CPtr<CStroke_Brush> brush(new CStroke_Brush);
    brush->SetVectorDesc(&desc);
    CBitmapRC rc;
    ASSERT_TRUE(rc.Create(440, 100));
    CRenderContextStack stack(&rc);
    CLineStyleStroke style(60);
    style.GetStroke().SetBrush(brush);
    const CPressureProfile taper = Profile({ { 0, 1 }, { 1, 0 } });
    style.GetStroke().GetPressure().SetPressure(&taper);
    const CTransparencyFlat stroke(128);
    CPenSession pen(&stack, &kInk, &stroke, &style);
    stack.DrawPolyCurve(Line(20, 50, 420, 50));
    // Above the line for a rightward stroke, none below; its height follows the taper.
    const DWORD above = rc.GetPixel(60, 40), below = rc.GetPixel(60, 60);
    EXPECT_EQ(below, 0xFFFFFFFFu);
    EXPECT_EQ(Red(above), 255);
    // Two flat levels of 128 make about a quarter of the red.
    EXPECT_NEAR(Green(above), 255 - 64, 6);
    EXPECT_NE(rc.GetPixel(60, 50 - 25), 0xFFFFFFFFu);
    EXPECT_EQ(rc.GetPixel(340, 50 - 25), 0xFFFFFFFFu);
    EXPECT_NE(rc.GetPixel(340, 50 - 3), 0xFFFFFFFFu);
}

// A texture of three upright bands (red, green, blue), its top half lighter
// than its bottom: which way the picture lies along and across the stroke.
Kernel::CPtr<CLtBitmap> BandedTexture(int w, int h)
{
    std::vector<DWORD> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const DWORD on = y < h / 2 ? 0xFF : 0x80;
            const int band = x * 3 / w;
            pixels[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | (on << (16 - 8 * band));
        }
    Kernel::CPtr<CLtBitmap> picture(new CLtBitmap);
    picture->SetARGB(w, h, pixels.data(), false);
    return picture;
}

TEST(QuarnGDIStroke, TextureBrushLaysItsPictureAlongTheStrokeWhereTheProcessorCan)
{
    Kernel::CPtr<CStroke_Brush> brush(new CStroke_Brush);
    brush->SetTexture(BandedTexture(30, 10).Get());
    constexpr int kX0 = 20, kLength = 300, kH = 60;
    for (const bool sse : { true, false }) {
        SCOPED_TRACE(sse ? "SSE" : "no SSE");
        Kernel::OverrideSSEAvailable(sse);
        CBitmapRC rc;
        ASSERT_TRUE(rc.Create(kX0 * 2 + kLength, kH));
        CRenderContextStack stack(&rc);
        CLineStyleStroke style(20);
        style.GetStroke().SetBrush(brush);
        CPenSession pen(&stack, &kInk, nullptr, &style);
        stack.DrawPolyCurve(Line(kX0, kH / 2, kX0 + kLength, kH / 2));
        const struct {
            int x, y;
            DWORD textured;
        } probes[] = {
            // Stretched whole: a third of the stroke each band; the picture's
            // top (full channel) above the line.
            { kX0 + 50, kH / 2 - 5, 0xFFFF0000u },
            { kX0 + 50, kH / 2 + 5, 0xFF800000u },
            { kX0 + 150, kH / 2 - 5, 0xFF00FF00u },
            { kX0 + 250, kH / 2 + 5, 0xFF000080u },
        };
        for (const auto &p : probes) {
            const DWORD got = rc.GetPixel(p.x, p.y);
            // Without SSE the stroke is the pen's plain ink.
            EXPECT_EQ(got, sse ? p.textured : 0xFF000000u) << p.x << "," << p.y << " " << std::hex << got;
        }
        // Nothing beyond the band across.
        EXPECT_EQ(rc.GetPixel(kX0 + 150, kH / 2 - 13), 0xFFFFFFFFu);
    }
    Kernel::OverrideSSEAvailable(std::nullopt);
}

// A texture brush and a vector brush with a swelling pressure profile, each
// along an S-curve: a picture to look at.
TEST(QuarnGDIStroke, PictureOfTextureAndVectorBrushesAlongACurve)
{
    Kernel::CPtr<CStroke_Brush> texture(new CStroke_Brush), vector(new CStroke_Brush);
    texture->SetTexture(BandedTexture(60, 20).Get());
    texture->SetRepeatAreas({ { 0, 0, false }, { 0.2, 1, true }, { 0.8, 0, false } });
    // A leaf: a green body with a darker vein, on a stem of the same green.
    CStrokeVectorDesc leaf = OneItem(UnitRect(0.02, 0.1, 0.98, 0.9), RGB(60, 160, 60));
    const CTransparencyFlat half(128);
    leaf.Add(CStrokeVectorItem({ UnitRect(0.02, 0.45, 0.98, 0.55) }, CFillSolid(RGB(20, 80, 20)), &half));
    vector->SetVectorDesc(&leaf);
    const CPressureProfile swell = Profile({ { 0, 0.2 }, { 0.5, 1 }, { 1, 0.2 } });
    CBitmapRC rc;
    ASSERT_TRUE(rc.Create(520, 300));
    CRenderContextStack stack(&rc);
    int row = 0;
    for (CStroke_Brush *brush : { texture.Get(), vector.Get() }) {
        CLineStyleStroke style(50);
        style.GetStroke().SetBrush(brush);
        style.GetStroke().GetPressure().SetPressure(&swell);
        CPenSession pen(&stack, &kInk, nullptr, &style);
        Q2DPolyCurve path;
        auto *c = new Q2DCurve;
        const int top = 20 + row * 140;
        c->StartCurve(CPoint(30, top + 100));
        c->AddCubic(CPoint(160, top - 40), CPoint(330, top + 160), CPoint(490, top + 20));
        path.Add(c);
        stack.DrawPolyCurve(path);
        ++row;
    }
    EXPECT_TRUE(rc.GetBitmap()->Save(CString(VN_TEST_OUTPUT "/brush_strokes_texture_and_vector.png")));
}

TEST(QuarnGDIStroke, VectorBrushesKeepTheirDescriptionInFilesAndTextureBrushesTheirForm)
{
    char dir[] = "/tmp/quarngdi-vbrush-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const CString folder(dir);
    CStrokeVectorDesc desc = OneItem(UnitRect(0, 0, 0.5, 1), RGB(10, 20, 30));
    const CTransparencyFlat quarter(64);
    CStrokeVectorItem::Curve open = UnitRect(0.5, 0.25, 1, 0.75);
    open.closed = false;
    desc.Add(CStrokeVectorItem({ open, UnitRect(0.6, 0.3, 0.9, 0.6) }, CFillSolid(RGB(200, 100, 0)), &quarter));

    CStroke_Brush vector, texture;
    vector.SetLabel(_T("Leaf"));
    vector.SetVectorDesc(&desc);
    texture.SetLabel(_T("Chalk"));
    texture.SetTexture(Kernel::CPtr<CLtBitmap>(new CLtBitmap(4, 4, 32)), nullptr);
    struct {
        CStroke_Brush &brush;
        const char *file;
        BYTE schema;
    } cases[] = { { vector, "/Leaf.vnr", 2 }, { texture, "/Chalk.vnr", 1 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        c.brush.SetFileName(folder + c.file);
        ASSERT_TRUE(c.brush.SerializeFile(FALSE));
        FILE *f = std::fopen((std::string(dir) + c.file).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        BYTE head[4] {};
        EXPECT_EQ(std::fread(head, 1, 4, f), 4u);
        std::fclose(f);
        EXPECT_EQ(head[0], c.schema);
        CStroke_Brush read;
        read.SetFileName(folder + c.file);
        ASSERT_TRUE(read.SerializeFile(TRUE));
        EXPECT_TRUE(read == c.brush);
        EXPECT_EQ(read.HasVectorDesc(), &c.brush == &vector);
        if (read.HasVectorDesc()) {
            EXPECT_TRUE(*read.GetVectorDesc() == desc);
            EXPECT_FALSE(read.GetVectorDesc()->GetItem(1).GetCurves()[0].closed);
        }
        unlink((std::string(dir) + c.file).c_str());
    }
    // Equality sees the description.
    CStroke_Brush other(vector);
    const CStrokeVectorDesc square = OneItem(UnitRect(0, 0, 1, 1), RGB(10, 20, 30));
    other.SetVectorDesc(&square);
    EXPECT_FALSE(other == vector);
    EXPECT_NE(other.GetHash(), vector.GetHash());
    rmdir(dir);
}

}  // namespace stroketest
