// Curves drawn through a curve cache: the pixels are those of drawing the
// curves themselves, at the shift the cache was made at and at any other
// (a scroll), for every kind of line; a new scale or pen makes new outlines;
// past the budget nothing is kept and the drawing is still right.
#include "RenderCheck.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace QuarnGDI;
using namespace rendercheck;

namespace {

// A closed blob of a cubic and a line, and an open wave beside it, as two
// sub-curve lists (document units).
Q2DPolyPolyCurve Curves()
{
    Q2DPolyPolyCurve all;
    auto *blob = new Q2DPolyCurve;
    auto *c = new Q2DCurve;
    c->StartCurve(CPoint(100, 600));
    c->AddCubic(CPoint(100, 100), CPoint(1300, 100), CPoint(1300, 600));
    c->AddLine(CPoint(700, 1300));
    c->AddClose();
    blob->Add(c);
    all.Add(blob);
    auto *wave = new Q2DPolyCurve;
    auto *w = new Q2DCurve;
    w->StartCurve(CPoint(200, 1500));
    w->AddCubic(CPoint(600, 1100), CPoint(900, 1900), CPoint(1500, 1400));
    wave->Add(w);
    all.Add(wave);
    return all;
}

// Draws the curves with the fill and line at the map (world -> pixels of a
// 120 x 110 canvas), through the cache when given.
std::vector<DWORD> Draw(const Q2DLtGeneral &map, const CLineStyle *style, CCurveCache *cache)
{
    Kernel::CPtr<CLtBitmap> canvas = Canvas(120, 110);
    CBitmapRC rc(canvas.Get());
    CRenderContextStack stack(&rc);
    const CFillSolid fill(RGB(30, 140, 220));
    const CFillSolid ink(RGB(90, 10, 40));
    CTransformSession transform(&stack, map);
    CBrushSession brush(&stack, &fill, nullptr);
    CPenSession pen(&stack, &ink, nullptr, style);
    const Q2DPolyPolyCurve curves = Curves();
    if (cache == nullptr)
        stack.DrawPolyPolyCurve(curves);
    else if (!stack.DrawCachedCurves(*cache))
        stack.DrawPolyPolyCurve(curves, *cache);
    std::vector<DWORD> pixels;
    for (int y = 0; y < 110; ++y)
        for (int x = 0; x < 120; ++x) pixels.push_back(Pixel(*canvas, x, y));
    return pixels;
}

struct StyleCase {
    const char *name;
    std::function<CLineStyle *()> make;
};

}  // namespace

TEST(QuarnGDICurveCache, CachedDrawingIsPixelForPixelTheCurves)
{
    const std::vector<StyleCase> styles = {
        { "no line", [] { return new CLineStyleNone; } },
        { "round", [] { return new CLineStyle(60); } },
        { "behind the fill, mitred", [] {
              auto *s = new CLineStyle(90);
              s->SetBehindFill(true);
              s->SetJoin(CLineStyle::JoinMiter);
              return s;
          } },
        { "dashed", [] {
              auto *s = new CLineStyleDashed(40);
              s->SetSegmentSpacing(std::vector<double> { 150, 90 });
              return s;
          } },
        { "brush stroke", [] { return new CLineStyleStroke(70); } },
        { "calligraphic (drawn each time)", [] { return new CLineStyleCalligraphic(80); } },
        { "with line ends (drawn each time)", [] {
              auto *s = new CLineStyle(50);
              s->SetStartLineEnd(3);
              s->SetFinishLineEnd(1);
              return s;
          } },
    };
    // A fractional scale, so that shifts and outlines meet in odd places.
    const Q2DLtGeneral made(0.0713, 0.011, 3.37, -0.009, 0.0687, 2.91);
    const Q2DLtGeneral scrolled(0.0713, 0.011, 3.37 - 17, -0.009, 0.0687, 2.91 + 40.25);
    for (const StyleCase &c : styles) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CLineStyle> style(c.make());
        CCurveCache cache;
        EXPECT_EQ(Draw(made, style.get(), &cache), Draw(made, style.get(), nullptr));
        EXPECT_FALSE(cache.IsEmpty());
        // Drawn again from the outlines kept, unmoved and moved.
        EXPECT_EQ(Draw(made, style.get(), &cache), Draw(made, style.get(), nullptr));
        EXPECT_EQ(Draw(scrolled, style.get(), &cache), Draw(scrolled, style.get(), nullptr));
    }
}

TEST(QuarnGDICurveCache, NewScaleOrPenMakesNewOutlines)
{
    CLineStyle thin(40), thick(120);
    const Q2DLtGeneral small(0.06, 0, 5, 0, 0.06, 5), large(0.08, 0, 5, 0, 0.08, 5);
    CCurveCache cache;
    Draw(small, &thin, &cache);
    EXPECT_EQ(Draw(large, &thin, &cache), Draw(large, &thin, nullptr));
    EXPECT_EQ(Draw(large, &thick, &cache), Draw(large, &thick, nullptr));
    EXPECT_EQ(Draw(large, nullptr, &cache), Draw(large, nullptr, nullptr));
    cache.Clear();
    EXPECT_TRUE(cache.IsEmpty());
}

TEST(QuarnGDICurveCache, PastTheBudgetNothingIsKept)
{
    const size_t budget = CCurveCache::GetBudget();
    CLineStyle line(60);
    const Q2DLtGeneral map(0.07, 0, 3, 0, 0.07, 3);
    CCurveCache cache;
    CCurveCache::SetBudget(0);
    const size_t before = CCurveCache::GetTotalBytes();
    EXPECT_EQ(Draw(map, &line, &cache), Draw(map, &line, nullptr));
    CCurveCache::SetBudget(budget);
    EXPECT_TRUE(cache.IsEmpty());
    EXPECT_EQ(CCurveCache::GetTotalBytes(), before);
    Draw(map, &line, &cache);
    EXPECT_GT(CCurveCache::GetTotalBytes(), before);
    cache.Clear();
    EXPECT_EQ(CCurveCache::GetTotalBytes(), before);
}
