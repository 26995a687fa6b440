// Tweens of fills, transparencies and line styles: what kind the step is,
// and that its pixels are the mix of both ends' pixels.
#include "RenderCheck.h"
#include <Common/Interpolater.h>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace QuarnGDI;
using namespace rendercheck;

namespace tweentest {

// Passed with each draw, so the control points given in these tests stay in bitmap pixels.
const Q2DLtGeneral kIdentity;
// A gradient from 0.5 to 100.5 runs from the centre of pixel 0 to the centre of pixel 100, so
// pixel x lies exactly x hundredths of the way along and both ends can be checked without
// rounding.
constexpr int kW = 101, kH = 41;

// Fills the whole canvas, so any pixel can be read afterwards. A failed draw is reported but the
// canvas still comes back, and the caller's pixel checks then run on it.
Kernel::CPtr<CLtBitmap> PaintAll(const CFill &fill, const CFill *transparency = nullptr)
{
    auto canvas = Canvas(kW, kH);
    EXPECT_TRUE(FillPolyPolygon(*canvas, RectRing(0, 0, kW, kH), kIdentity, fill, transparency));
    return canvas;
}

// Runs the virtual MakeTween at a single moment. The interpolater dies when this returns, so the
// tween must have taken what it needs from it; the caller owns the result.
std::unique_ptr<CFill> TweenAt(const CFill &a, const CFill &b, double t)
{
    QCInterpolater at(t);
    return std::unique_ptr<CFill>(a.MakeTween(&b, &at));
}

// Every pixel of the drawn tween is the mix of both ends' pixels at t.
void ExpectPixelsMix(const CFill &tween, const CFill &a, const CFill &b, double t, int tolerance = 2)
{
    const auto pa = PaintAll(a), pb = PaintAll(b), pt = PaintAll(tween);
    // Only the worst difference is kept, so a bad tween gives one failure instead of one for each
    // of thousands of channel values.
    int worst = 0;
    for (int y = 0; y < kH; y += 4)
        for (int x = 0; x < kW; ++x) {
            const DWORD ca = Pixel(*pa, x, y), cb = Pixel(*pb, x, y), ct = Pixel(*pt, x, y);
            for (int shift : { 0, 8, 16 }) {
                // With 0 and 255 at t 0.25 the mix is 63.75. A drawn 64 is 0.25 away and counts as
                // 0, while a drawn 67 is 3.25 away, counts as 3 and fails the default tolerance of
                // 2.
                const double want = ((ca >> shift) & 0xFF) * (1 - t) + ((cb >> shift) & 0xFF) * t;
                worst = std::max(worst, int(std::abs(((ct >> shift) & 0xFF) - want) + 0.5));
            }
        }
    EXPECT_LE(worst, tolerance);
}

// The caller owns the new fill. Stop positions run from 0 to 10000 along the line between the two
// control points.
CFillLinear *Linear(std::initializer_list<std::pair<COLORREF, int>> stops, double x0 = 0.5, double x1 = 100.5)
{
    auto *f = new CFillLinear;
    f->SetControls(Q2DDblPoint(x0, 20), Q2DDblPoint(x1, 20));
    // Clear comes before the stops are added, so the gradient has the listed stops and no others.
    f->Clear();
    for (auto &s : stops) f->Add(CColourIntPair(CRGBColour(s.first), s.second));
    return f;
}


TEST(QuarnGDITween, FillsBlendIntoTheKindTheyShareOrMixPixelByPixel)
{
    using Make = std::function<CFill *()>;
    // Puts a curve on the first stop, so the colours between the two stops no longer change evenly
    // and a blend has to follow the curve to match the pixels.
    const auto eased = [] {
        CFillLinear *f = Linear({ { RGB(0, 0, 0), 0 }, { RGB(255, 255, 255), 10000 } });
        ColourIntPairs stops = f->GetColourIntPairs();
        stops[0].SetBezier(Q2DDblPoint(0.1, 0.9), Q2DDblPoint(0.3, 1));
        f->SetColourIntPairs(stops);
        return f;
    };
    // The kind is the class expected strictly between the ends. The makers build new fills for
    // each case, so no case sees another's changes.
    const struct {
        const char *name;
        Make a, b;
        CRuntimeClass *kind;
    } cases[] = {
        { "linear, other stops",
          [] { return Linear({ { RGB(0, 0, 0), 0 }, { RGB(255, 255, 255), 10000 } }); },
          [] { return Linear({ { RGB(255, 0, 0), 0 }, { RGB(0, 255, 0), 3000 }, { RGB(0, 0, 255), 10000 } }); },
          RUNTIME_CLASS(CFillLinear) },
        { "linear, hard step",
          [] { return Linear({ { RGB(0, 0, 0), 0 }, { RGB(0, 0, 0), 5000 }, { RGB(255, 255, 255), 5000 } }); },
          [] { return Linear({ { RGB(0, 0, 255), 0 }, { RGB(255, 255, 0), 10000 } }); },
          RUNTIME_CLASS(CFillLinear) },
        { "linear, eased", eased, [] { return Linear({ { RGB(200, 0, 0), 2000 }, { RGB(0, 0, 90), 8000 } }); },
          RUNTIME_CLASS(CFillLinear) },
        { "solid and linear", [] { return new CFillSolid(RGB(255, 0, 0)); },
          [] { return Linear({ { RGB(0, 0, 0), 0 }, { RGB(255, 255, 255), 10000 } }); },
          RUNTIME_CLASS(CFillLinear) },
        { "linear and shaded solid",
          [] { return Linear({ { RGB(0, 0, 0), 0 }, { RGB(255, 255, 255), 10000 } }); },
          [] {
              // The shade changes the colour that is drawn, so the blend has to start from the
              // shaded colour and not from the stored one.
              auto *s = new CFillSolid(RGB(0, 0, 200));
              s->SetShade(40);
              return s;
          },
          RUNTIME_CLASS(CFillLinear) },
        { "two solids", [] { return new CFillSolid(RGB(255, 0, 0)); },
          [] { return new CFillSolid(CRGBColour(RGB(0, 0, 255), nullptr, -50)); }, RUNTIME_CLASS(CFillSolid) },
        { "linear turning round",
          [] { return Linear({ { RGB(0, 0, 0), 0 }, { RGB(255, 255, 255), 10000 } }); },
          [] { return Linear({ { RGB(0, 0, 0), 0 }, { RGB(255, 255, 255), 10000 } }, 100.5, 0.5); },
          RUNTIME_CLASS(CFillTween) },
        { "linear and radial",
          [] { return Linear({ { RGB(0, 0, 0), 0 }, { RGB(255, 255, 255), 10000 } }); },
          [] {
              // No linear gradient can show a mix with rings, so this pair has to be kept as both
              // ends and mixed pixel by pixel.
              auto *r = new CFillRadial;
              r->SetControls(Q2DDblPoint(50, 20), Q2DDblPoint(90, 20));
              return r;
          },
          RUNTIME_CLASS(CFillTween) },
        { "three colour corners",
          [] {
              auto *f = new CFillThreeColour;
              f->SetControls(Q2DDblPoint(0, 40), Q2DDblPoint(100, 40), Q2DDblPoint(0, 0));
              return f;
          },
          [] { return new CFillSolid(RGB(20, 40, 60)); }, RUNTIME_CLASS(CFillThreeColour) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CFill> a(c.a()), b(c.b());
        // A gradient turning round stays linear but for the half-way step, where it would collapse.
        const bool turning = c.kind == RUNTIME_CLASS(CFillTween) && a->GetRuntimeClass() == b->GetRuntimeClass();
        for (double t : { 0.0, 0.25, 0.5, 1.0 }) {
            // A quarter of the way round, the controls have moved from 0.5 and 100.5 to 25.5 and
            // 75.5. That is a shorter gradient and not the mix of both ends' pixels, so this step
            // is left out.
            if (turning && t == 0.25) continue;
            SCOPED_TRACE(t);
            const auto tween = TweenAt(*a, *b, t);
            ASSERT_TRUE(tween);
            // At 0 and 1 the result is the end itself, with that end's own class, so the kind is
            // checked only in between.
            if (t > 0 && t < 1) {
                EXPECT_EQ(tween->GetRuntimeClass(), c.kind);
            }
            ExpectPixelsMix(*tween, *a, *b, t);
        }
    }
}

TEST(QuarnGDITween, GradientGeometryMovesBetweenTheEnds)
{
    // Black to white over 0..50, then over 50..100: half way it runs over 25..75.
    std::unique_ptr<CFill> a(Linear({ { RGB(0, 0, 0), 0 }, { RGB(255, 255, 255), 10000 } }, 0.5, 50.5));
    std::unique_ptr<CFill> b(Linear({ { RGB(0, 0, 0), 0 }, { RGB(255, 255, 255), 10000 } }, 50.5, 100.5));
    // The controls move from 0.5 and 50.5 to 25.5 and 75.5, the centres of pixels 25 and 75.
    // Mixing pixels could not give the black expected at 25, because the first gradient is already
    // about mid grey there.
    const auto mid = TweenAt(*a, *b, 0.5);
    ASSERT_EQ(mid->GetRuntimeClass(), RUNTIME_CLASS(CFillLinear));
    const auto p = PaintAll(*mid);
    EXPECT_EQ(Pixel(*p, 25, 20), 0xFF000000u);
    EXPECT_TRUE(Near(Green(Pixel(*p, 50, 20)), 128, 1));
    EXPECT_EQ(Pixel(*p, 75, 20), 0xFFFFFFFFu);
}

TEST(QuarnGDITween, NoFillFadesInAndNoneWithNoneStaysNone)
{
    const CFillNone none;
    const CFillSolid red(RGB(255, 0, 0));
    // There is no colour to blend from, so the step keeps both ends and draws the solid at half
    // strength.
    const auto half = TweenAt(none, red, 0.5);
    ASSERT_EQ(half->GetRuntimeClass(), RUNTIME_CLASS(CFillTween));
    const DWORD p = Pixel(*PaintAll(*half), 10, 10);  // half red over white
    // Red is 255 in both the paper and the fill and stays 255. Green and blue are halfway from 255
    // to 0, which is 127.5, hence 128 give or take 1.
    EXPECT_TRUE(Near(Red(p), 255, 1) && Near(Green(p), 128, 1) && Near(Blue(p), 128, 1)) << std::hex << p;
    EXPECT_TRUE(TweenAt(none, CFillNone(), 0.5)->IsNone());
    // The ends themselves come back unchanged.
    EXPECT_TRUE(*TweenAt(none, red, 0) == none);
    // At the very ends no tween object is wrapped around the fill, so the result compares equal to
    // the end.
    EXPECT_TRUE(*TweenAt(none, red, 1) == red);
    // Null parts: a copy of what there is.
    QCInterpolater at(0.3);
    std::unique_ptr<CFill> copy(CFill::MakeTween(nullptr, &red, &at));
    EXPECT_TRUE(*copy == red);
    // With neither part there is nothing to copy, so callers of the static form must be ready for
    // a null result.
    EXPECT_EQ(CFill::MakeTween(nullptr, nullptr, &at), nullptr);
}

TEST(QuarnGDITween, TransparenciesBlendTheirLevels)
{
    const CFillSolid black(RGB(0, 0, 0));
    CTransparencyLinear fade;
    fade.SetControls(Q2DDblPoint(0.5, 0), Q2DDblPoint(100.5, 0));
    CTransparencyRadial ring;
    ring.SetControls(Q2DDblPoint(50, 20), Q2DDblPoint(80, 20));
    const struct {
        const char *name;
        // These references are bound to temporaries in the braces below. Aggregate initialisation
        // keeps those alive as long as the array; with a constructor in this struct they would be
        // gone before the loop.
        const CFill &a, &b;
        CRuntimeClass *kind;
    } cases[] = {
        { "none and flat", CTransparencyNone(), CTransparencyFlat(0), RUNTIME_CLASS(CTransparencyFlat) },
        { "flat and linear", CTransparencyFlat(200), fade, RUNTIME_CLASS(CTransparencyLinear) },
        { "linear and radial", fade, ring, RUNTIME_CLASS(CTransparencyTween) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto mid = TweenAt(c.a, c.b, 0.5);
        EXPECT_EQ(mid->GetRuntimeClass(), c.kind);
        // Also holds for the pixel-mixing kind, so code that asks a fill whether it is a
        // transparency gets the same answer during a tween.
        EXPECT_TRUE(mid->IsTransparency());
        // Black through the levels over white: the ink is the level.
        const auto pa = PaintAll(black, &c.a), pb = PaintAll(black, &c.b), pm = PaintAll(black, mid.get());
        for (int x = 0; x < kW; x += 5) {
            // Black over white is grey, so one channel is enough. The added 1 rounds halves up:
            // levels 200 and 101 give 151.
            const int want = (Green(Pixel(*pa, x, 20)) + Green(Pixel(*pb, x, 20)) + 1) / 2;
            EXPECT_TRUE(Near(Green(Pixel(*pm, x, 20)), want, 2)) << x;
        }
    }
    // Both none: still none.
    EXPECT_TRUE(TweenAt(CTransparencyNone(), CTransparencyNone(), 0.5)->IsNone());
}

TEST(QuarnGDITween, LineStylesTakeTheNearerKindAndMixTheirMeasures)
{
    QCInterpolater quarter(0.25), threeQuarters(0.75);
    CLineStyleDashed a(100);
    a.SetSegmentSpacing({ 40, 20 });
    CLineStyleDashed b(300);
    b.SetSegmentSpacing({ 80, 60 });
    // A quarter of the way from 100 to 300 is 150, and the dashes {40, 20} and {80, 60} mix item
    // by item to {50, 30}.
    std::unique_ptr<CLineStyle> ab(a.MakeTween(&b, &quarter));
    ASSERT_EQ(ab->GetRuntimeClass(), RUNTIME_CLASS(CLineStyleDashed));
    EXPECT_DOUBLE_EQ(ab->GetWidth(), 150);
    EXPECT_EQ(static_cast<CLineStyleDashed &>(*ab).GetSegmentSpacing(), (std::vector<double> { 50, 30 }));

    CLineStyleCalligraphic n1(10), n2(10);
    n1.SetNibAngle(35000);
    // A full turn is 36000, so the short way from 35000 to 1000 is 2000 and a quarter of it gives
    // 35500. Mixing the bare numbers would give 26500, far off to the other side.
    n2.SetNibAngle(1000);  // 20 degrees on, across 0
    std::unique_ptr<CLineStyle> nib(n1.MakeTween(&n2, &quarter));
    EXPECT_EQ(static_cast<CLineStyleCalligraphic &>(*nib).GetNibAngle(), 35500);

    const CLineStyleSolid solid(200);
    std::unique_ptr<CLineStyle> early(CLineStyleNone().MakeTween(&solid, &quarter));
    std::unique_ptr<CLineStyle> late(CLineStyleNone().MakeTween(&solid, &threeQuarters));
    EXPECT_TRUE(early->IsNone());
    // The nearer end comes back whole: its width is still 200, not three quarters of it.
    EXPECT_TRUE(*late == solid);
    // Two visible lines of different kinds take the kind of the nearer one, but their widths still
    // mix: 200 to 300 at 0.75 is 275.
    std::unique_ptr<CLineStyle> mixedKinds(solid.MakeTween(&b, &threeQuarters));
    EXPECT_EQ(mixedKinds->GetRuntimeClass(), RUNTIME_CLASS(CLineStyleDashed));
    EXPECT_DOUBLE_EQ(mixedKinds->GetWidth(), 275);
}

TEST(QuarnGDITween, DeeplyNestedTweensInAnArchiveAreRefused)
{
    // Tweens of tweens are legitimate, but a file nesting them without end
    // must fail cleanly instead of running the stack out.
    std::unique_ptr<CFill> f(new CFillSolid(RGB(1, 2, 3)));
    // The reset deletes the inner fill once the outer one is built from it, so this relies on
    // CFillTween keeping a copy of its own. The second end may be null.
    for (int i = 0; i < 40; ++i) f.reset(new CFillTween(f.get(), nullptr, 0.5));
    // Stored through a CObject pointer, so the class goes into the archive too and loading goes
    // through the same dynamic creation as for a document's objects.
    const auto bytes = StoreArchive([&](CArchive &ar) { ar << static_cast<const CObject *>(f.get()); });
    EXPECT_EQ(LoadCause(bytes, [](CArchive &ar) { CObject *o = nullptr; ar >> o; delete o; }),
              CArchiveException::badIndex);
}

}  // namespace tweentest
