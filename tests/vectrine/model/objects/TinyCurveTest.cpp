// Curves of about a pixel on screen: the part of its box a curve covers
// (what its box is filled by), and drawing one keeps no outline while a
// larger one draws as ever.
#include "ObjectsTestSupport.h"

#include <Q2DLtScale.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/CurveCache.h>
#include <QuarnGDI/contexts/RenderContext.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <gtest/gtest.h>

#include <functional>

using namespace ObjectsTest;

namespace {

// The first point starts the curve, each later one adds a straight line, and AddClose joins the
// last back to the first, so callers don't repeat the first point. The order given sets which way
// round the outline runs.
Kernel::CPtr<CPolyCurveDo> Closed(std::initializer_list<CPoint> points)
{
    Q2DCurve curve;
    bool first = true;
    for (const CPoint& p : points) {
        first ? curve.StartCurve(p) : curve.AddLine(p);
        first = false;
    }
    curve.AddClose();
    Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
    object->SetFill(QuarnGDI::CFillSolid(RGB(200, 40, 40)), false, true);
    return object;
}

} // namespace

TEST(TinyCurves, TheShareOfItsBoxIsTheCurvesAreaUnderItsTransform)
{
    struct Case {
        const char* name;
        Kernel::CPtr<CPolyCurveDo> object;
        // The curve's area over its box's area; a negative value marks a curve expected to have no
        // such share.
        double share;
    };
    // A circle of four cubics about (5000, 5000), radius 5000.
    Q2DCurve circle;
    // 5000 * 0.5523 is 2761.5, cut to a whole unit. Each control point lies this far from its
    // quarter's end along the tangent there, which brings the area close enough to a circle's for
    // pi / 4, about 0.785, to hold within 0.01.
    const int k = 2761;  // the radius times 0.5523
    circle.StartCurve(CPoint(10000, 5000));
    circle.AddCubic(CPoint(10000, 5000 + k), CPoint(5000 + k, 10000), CPoint(5000, 10000));
    circle.AddCubic(CPoint(5000 - k, 10000), CPoint(0, 5000 + k), CPoint(0, 5000));
    circle.AddCubic(CPoint(0, 5000 - k), CPoint(5000 - k, 0), CPoint(5000, 0));
    circle.AddCubic(CPoint(5000 + k, 0), CPoint(10000, 5000 - k), CPoint(10000, 5000));
    circle.AddClose();
    Kernel::CPtr<CPolyCurveDo> round = new CPolyCurveDo(circle);
    // The turn below takes (1000, 0) to (600, 800) and (0, 1000) to (-800, 600). The box becomes
    // 1400 by 800 around an area of 500,000, a share of about 0.446.
    Kernel::CPtr<CPolyCurveDo> turned = Closed({ CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000) });
    // A turn keeps the triangle's area; its box grows.
    turned->Transform(Q2DLtGeneral(0.6, -0.8, 0, 0.8, 0.6, 0));
    // Tripling x triples both the area and the box, 1,500,000 in 3,000,000, so the share stays
    // 0.5.
    Kernel::CPtr<CPolyCurveDo> stretched = Closed({ CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000) });
    stretched->Transform(Q2DLtGeneral(Q2DLtScale(3, 1)));
    const std::vector<Case> cases = {
        { "rectangle", MakeRect(CRect(0, 0, 800, 500)), 1.0 },
        { "triangle", Closed({ CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000) }), 0.5 },
        { "triangle the other way round", Closed({ CPoint(0, 0), CPoint(0, 1000), CPoint(1000, 0) }), 0.5 },
        { "circle", round, 3.14159265 / 4 },
        { "turned triangle", turned, 500000.0 / (1400 * 800) },
        { "stretched triangle", stretched, 0.5 },
        { "open line", MakeLine(CPoint(0, 0), CPoint(100, 100)), -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the sign counts here: any negative result passes, not just -1.
        if (c.share < 0)
            EXPECT_LT(c.object->GetShareOfBox(), 0);
        else
            EXPECT_NEAR(c.object->GetShareOfBox(), c.share, 0.01);
    }
}

TEST(TinyCurves, ACurveOfAPixelKeepsNoOutlineAndALargerOneDrawsAsEver)
{
    for (const bool tiny : { true, false }) {
        SCOPED_TRACE(tiny ? "a pixel" : "ten pixels");
        // A side of 1000 units spans one pixel at 1000 units a pixel and ten at 100, so one shape
        // serves both rounds.
        auto rect = MakeRect(CRect(0, 0, 1000, 1000), 50);
        QuarnGDI::CBitmapRC rc;
        // 100 pixels over 100,000 units, or over 10,000.
        const CRect layout(0, 0, tiny ? 100000 : 10000, tiny ? 100000 : 10000);
        ASSERT_TRUE(rc.Create(100, 100, &layout));
        rc.SetTakesTinyShapes(true);
        QuarnGDI::CRenderContextStack stack(&rc);
        // The total is static, not this object's own, so it is read just before the draw and only
        // its growth is judged.
        const size_t kept = QuarnGDI::CCurveCache::GetTotalBytes();
        rect->RenderEffects(&stack);
        EXPECT_EQ(QuarnGDI::CCurveCache::GetTotalBytes() > kept, !tiny);
        const DWORD drawn = rc.GetPixel(0, 0);
        // The mask drops the top byte, leaving the colour to be told from white.
        EXPECT_NE(drawn & 0xFFFFFF, 0xFFFFFFu);

        // Drawn whole, the same pixel within what the box's outline adds.
        QuarnGDI::CRenderContext::SetDrawTinyShapes(false);
        // Wipes the first draw, so the pixel read next shows the second alone.
        rc.Clear(RGB(255, 255, 255));
        rect->RenderEffects(&stack);
        // The switch is static and outlives this context: left off, it would carry over into the
        // next round and later tests.
        QuarnGDI::CRenderContext::SetDrawTinyShapes(true);
        const DWORD whole = rc.GetPixel(0, 0);
        // Compares the three colour bytes one at a time. The larger square must match exactly, as
        // the switch may not affect it.
        for (const int shift : { 0, 8, 16 })
            EXPECT_NEAR(int((drawn >> shift) & 0xFF), int((whole >> shift) & 0xFF), tiny ? 16 : 0) << shift;
    }
}

TEST(TinyCurves, TheShareKeptFromADrawFollowsEveryChangeOfTheCurvesAndTheirPlacement)
{
    struct Case {
        const char* name;
        std::function<void(CPolyCurveDo&)> change;
        bool changesShare;
    };
    const std::vector<Case> cases = {
        { "a node moved",
          [](CPolyCurveDo& object) {
              // The third corner pulled out sideways: half the area's box
              // is a quarter.
              object.BeginCurveEdit()->GetAt(0)->SetPoint(2, CPoint(2000, 1000));
              object.EndCurveEdit();
          },
          true },
        { "stretched", [](CPolyCurveDo& object) { object.Transform(Q2DLtGeneral(Q2DLtScale(3, 1))); }, false },
        { "turned", [](CPolyCurveDo& object) { object.Transform(Q2DLtGeneral(0.6, -0.8, 0, 0.8, 0.6, 0)); }, true },
        { "moved and put back",
          [](CPolyCurveDo& object) {
              std::vector<double> placement;
              // A failed ASSERT leaves only this lambda; the checks after the change still run.
              ASSERT_TRUE(object.SavePlacement(placement));
              object.Transform(Q2DLtGeneral(1, 0, 300, 0, 1, -200));
              const double* from = placement.data();
              object.PutBackPlacement(from, CSize(300, -200));
          },
          false },
        { "turned, then copied from a square",
          [](CPolyCurveDo& object) {
              object.Transform(Q2DLtGeneral(0.6, -0.8, 0, 0.8, 0.6, 0));
              // The square fills its box, so the share must go from 0.5 to 1, with nothing left of
              // the triangle or its turn.
              object.CopyFrom(*MakeRect(CRect(0, 0, 700, 700)));
          },
          true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kernel::CPtr<CPolyCurveDo> object = Closed({ CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000) });
        object->Transform(Q2DLtGeneral(1, 0, 5000, 0, 1, 5000));
        // Read before the change, so that a share the object keeps would be out of date afterwards
        // if the change failed to drop it.
        const double before = object->GetShareOfBox();
        ASSERT_NEAR(before, 0.5, 0.01);
        c.change(*object);
        // What a copy that never kept one works out, to the last bit.
        const Kernel::CPtr<CBaseDo> fresh = object->Clone();
        ASSERT_TRUE(fresh);
        EXPECT_EQ(object->GetShareOfBox(), static_cast<const CPolyCurveDo&>(*fresh).GetShareOfBox());
        // The turn has the smallest change, from 0.5 to about 0.446, only just over the 0.05 asked
        // for.
        if (c.changesShare)
            EXPECT_GT(std::abs(object->GetShareOfBox() - before), 0.05);
    }
    // A move keeps the share, as the curves' area and their box's size stay.
    Kernel::CPtr<CPolyCurveDo> moved = Closed({ CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000) });
    const double share = moved->GetShareOfBox();
    moved->Transform(Q2DLtGeneral(1, 0, 123, 0, 1, 456));
    EXPECT_EQ(moved->GetShareOfBox(), share);
}
