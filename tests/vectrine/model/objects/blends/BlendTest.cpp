// The blend engine: the group it builds, steps at even fractions, outlines
// matched from the same corner, missing parts grown from miniatures, fills
// that keep their direction, and degenerate shapes.
#include "../ObjectsTestSupport.h"

#include "model/objects/ContainerDo.h"
#include "model/objects/blends/Blend.h"

#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <QuarnGDI/fills/FillLinear.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ObjectsTest;

namespace {

// Equal squares 400000 apart, so only the position changes: step k of n lies 400000 * k / (n + 1)
// to the right of the first.
const CRect kFrom(0, 0, 100000, 100000);
const CRect kTo(400000, 0, 500000, 100000);

// A closed polygon through the points, in that order.
Kernel::CPtr<CPolyCurveDo> Polygon(std::initializer_list<CPoint> points)
{
    // The first point given becomes the first of the outline, which lets a test choose the corner
    // that numbering starts from.
    Q2DCurve curve;
    for (const CPoint& p : points)
        curve.AddLine(p);
    curve.AddClose();
    Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
    object->SetFill(QuarnGDI::CFillSolid(RGB(0, 0, 255)), false, true);
    return object;
}

// The points of a curve, without the repeated first point that closing adds, so a square gives
// four. A curve of a single point keeps it.
std::vector<CPoint> Vertices(const Q2DCurve& curve)
{
    std::vector<CPoint> points;
    for (INT_PTR i = 0; i < curve.GetPointCount(); ++i)
        points.push_back(curve.GetPoint(i));
    if (points.size() > 1 && points.back() == points.front())
        points.pop_back();
    return points;
}

// The curves belong to the object, so the caller has to hold the group for as long as it uses the
// reference.
const Q2DPolyCurve& CurvesOf(const CBaseDo* pObject)
{
    const auto* pCurve = dynamic_cast<const CPolyCurveDo*>(pObject);
    EXPECT_NE(pCurve, nullptr);
    return *pCurve->GetEditCurves();
}

TEST(BlendTest, TwoRectanglesGiveABlendGroupWithStepsAtEvenFractions)
{
    auto from = MakeRect(kFrom);
    auto to = MakeRect(kTo);
    CBlend blend(from.Get(), to.Get(), 3);
    CBaseDoPtr group = blend.CreateGroup();
    auto* pGroup = dynamic_cast<CContainerDo*>(group.Get());
    ASSERT_NE(pGroup, nullptr);
    EXPECT_EQ(pGroup->GetKind(), CContainerDo::KindBlend);
    ASSERT_EQ(pGroup->GetCount(), 3);
    // The group takes in the very objects that were blended, not copies, with the steps between
    // them.
    EXPECT_EQ(pGroup->GetAt(0), from.Get());
    EXPECT_EQ(pGroup->GetAt(2), to.Get());
    CDoContainer* pSteps = pGroup->GetAt(1)->GetContainer();
    ASSERT_NE(pSteps, nullptr);
    ASSERT_EQ(pSteps->GetCount(), 3);
    // Three steps lie at 1/4, 2/4 and 3/4 of the way. For k = 1 the left edge is 400000 / 4 =
    // 100000.
    for (int k = 1; k <= 3; ++k) {
        const CRect box = pSteps->GetAt(k - 1)->GetBoundsRect(0);
        EXPECT_EQ(box, CRect(100000 * k, 0, 100000 * k + 100000, 100000)) << "step " << k;
    }

    // One step is the step curve itself, half way.
    CBlend single(MakeRect(kFrom).Get(), MakeRect(kTo).Get(), 1);
    // The rectangles were temporaries and are gone from the test by now, so the blend must have
    // kept hold of them itself.
    CBaseDoPtr one = single.CreateGroup();
    ASSERT_EQ(one->GetContainer()->GetCount(), 3);
    const CBaseDo* pMiddle = one->GetContainer()->GetAt(1);
    EXPECT_NE(dynamic_cast<const CPolyCurveDo*>(pMiddle), nullptr);
    EXPECT_EQ(pMiddle->GetBoundsRect(0), CRect(200000, 0, 300000, 100000));

    // No steps: only the two objects.
    CBlend none(MakeRect(kFrom).Get(), MakeRect(kTo).Get(), 0);
    EXPECT_EQ(none.CreateGroup()->GetContainer()->GetCount(), 2);
}

TEST(BlendTest, OutlinesNumberedFromDifferentCornersBlendWithoutTwisting)
{
    auto from = Polygon({ { 0, 0 }, { 100000, 0 }, { 100000, 100000 }, { 0, 100000 } });
    // Starts from the corner opposite the one the first square starts from. Paired by number
    // alone, (0, 0) would go with (500000, 100000), and so on round, and all four middles would
    // fall on (250000, 50000).
    auto to = Polygon({ { 500000, 100000 }, { 400000, 100000 }, { 400000, 0 }, { 500000, 0 } });
    CBlend blend(from.Get(), to.Get(), 1);
    CBaseDoPtr group = blend.CreateGroup();
    const Q2DPolyCurve& curves = CurvesOf(group->GetContainer()->GetAt(1));
    ASSERT_EQ(curves.GetSize(), 1);
    std::vector<CPoint> vertices = Vertices(*curves[0]);
    // Sorted because the corner the step starts from is left open; only the set of corners counts.
    std::sort(vertices.begin(), vertices.end(), [](const CPoint& a, const CPoint& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    EXPECT_EQ(vertices, (std::vector<CPoint> { { 200000, 0 }, { 200000, 100000 }, { 300000, 0 }, { 300000, 100000 } }));
}

TEST(BlendTest, MissingPartsGrowOutOfMiniatures)
{
    // Two sub-paths blended with one: the second grows from a 5000-unit
    // square where its place in the other object lies.
    Q2DPolyCurve two;
    two.AddRect(CRect(0, 0, 100000, 100000));
    two.AddRect(CRect(0, 200000, 100000, 300000));
    Kernel::CPtr<CPolyCurveDo> from = new CPolyCurveDo(two);
    auto to = MakeRect(CRect(400000, 0, 500000, 300000));
    CBlend blend(from.Get(), to.Get(), 1);
    CBaseDoPtr group = blend.CreateGroup();
    const Q2DPolyCurve& curves = CurvesOf(group->GetContainer()->GetAt(1));
    ASSERT_EQ(curves.GetSize(), 2);
    const CRect grown = curves[1]->GetBBox();
    // Half way between the miniature and the full square: (5000 + 100000) / 2 = 52500, give or
    // take rounding.
    EXPECT_NEAR(grown.Width(), (100000 + 5000) / 2, 2);
    EXPECT_NEAR(grown.Height(), (100000 + 5000) / 2, 2);

    // A group of three blended with one object: each step has three parts.
    auto group3 = MakeGroup({ MakeRect(CRect(0, 0, 10000, 10000)).Get(), MakeRect(CRect(20000, 0, 30000, 10000)).Get(),
                              MakeRect(CRect(40000, 0, 50000, 10000)).Get() });
    CBlend three(group3.Get(), MakeRect(kTo).Get(), 2);
    CBaseDoPtr blended = three.CreateGroup();
    CDoContainer* pSteps = blended->GetContainer()->GetAt(1)->GetContainer();
    ASSERT_NE(pSteps, nullptr);
    ASSERT_EQ(pSteps->GetCount(), 2);
    for (int k = 0; k < 2; ++k) {
        // Each step is a group itself, with a part for each of the three rectangles, though the
        // other end has only one object to offer.
        ASSERT_NE(pSteps->GetAt(k)->GetContainer(), nullptr);
        EXPECT_EQ(pSteps->GetAt(k)->GetContainer()->GetCount(), 3);
    }
}

TEST(BlendTest, GradientsKeepTheirDirectionInEveryStep)
{
    auto from = MakeRect(kFrom);
    // Other proportions than the first, so the gradient has to be stretched with the box as well
    // as moved. The first of three steps runs from 100000 to 250000, and its control points must
    // lie on those edges.
    auto to = MakeRect(CRect(400000, 0, 700000, 50000));
    QuarnGDI::CFillLinear gradient;
    gradient.SetControls(Q2DDblPoint(0, 50000), Q2DDblPoint(100000, 50000));
    from->SetFill(gradient, false, true);
    QuarnGDI::CFillLinear other;
    other.SetControls(Q2DDblPoint(400000, 25000), Q2DDblPoint(700000, 25000));
    to->SetFill(other, false, true);
    CBlend blend(from.Get(), to.Get(), 3);
    CBaseDoPtr group = blend.CreateGroup();
    CDoContainer* pSteps = group->GetContainer()->GetAt(1)->GetContainer();
    for (int k = 0; k < pSteps->GetCount(); ++k) {
        const auto* pStep = dynamic_cast<const CFilledDo*>(pSteps->GetAt(k));
        ASSERT_NE(pStep, nullptr);
        const QuarnGDI::CFill& fill = pStep->GetFill(false, true);
        // Must hold before the second control point is read below.
        ASSERT_EQ(fill.GetControlCount(), 2);
        const CRect box = pStep->GetBoundsRect(0);
        // Left edge to right edge, across the middle.
        EXPECT_NEAR(fill.GetControl(0).x, box.left, 2) << k;
        EXPECT_NEAR(fill.GetControl(1).x, box.right, 2) << k;
        EXPECT_NEAR(fill.GetControl(0).y, fill.GetControl(1).y, 2) << k;
    }
}

TEST(BlendTest, FlatAndPointLikeShapesBlendToDefinedSteps)
{
    auto line = MakeLine(CPoint(0, 50000), CPoint(100000, 50000), 1000);
    // A curve with a start and nothing after it: no width, no height and no segment to measure
    // along.
    Q2DCurve dot;
    dot.StartCurve(CPoint(300000, 0));
    Kernel::CPtr<CPolyCurveDo> point = new CPolyCurveDo(dot);
    Q2DPolyCurve withFlat;
    withFlat.AddRect(CRect(400000, 0, 500000, 100000));
    Q2DCurve flat;
    // A sub-path without height beside a proper one, so that a flat part also occurs inside a
    // larger shape.
    flat.StartCurve(CPoint(400000, 200000));
    flat.AddLine(CPoint(500000, 200000));
    withFlat.Add(flat.Clone());
    Kernel::CPtr<CPolyCurveDo> shape = new CPolyCurveDo(withFlat);
    const CBaseDoPtr rect = MakeRect(kTo).Get();
    struct Case {
        CBaseDoPtr from;
        CBaseDoPtr to;
    } cases[] = { { line.Get(), rect }, { point.Get(), rect }, { line.Get(), shape.Get() }, { point.Get(), line.Get() } };
    for (const Case& c : cases) {
        // Clones, because the same objects serve in several cases and a blend group takes in the
        // objects it is given.
        CBlend blend(c.from->Clone(), c.to->Clone(), 2);
        CBaseDoPtr group = blend.CreateGroup();
        CDoContainer* pSteps = group->GetContainer()->GetAt(1)->GetContainer();
        ASSERT_NE(pSteps, nullptr);
        for (int k = 0; k < pSteps->GetCount(); ++k) {
            const CRect box = pSteps->GetAt(k)->GetBoundsRect(0);
            // The shapes span 0 to 500000 across, and a step between them should stay there, with
            // 1000 to spare on each side. Coordinates thrown far off by a zero width or height
            // would land outside.
            EXPECT_GE(box.left, -1000);
            EXPECT_LE(box.right, 501000);
        }
    }

    // An open line blends end to end.
    auto a = MakeLine(CPoint(0, 0), CPoint(100000, 0));
    // Three points against the line's two, so the outlines cannot be paired point for point as
    // they are.
    Q2DCurve bent;
    bent.StartCurve(CPoint(0, 100000));
    bent.AddLine(CPoint(50000, 150000));
    bent.AddLine(CPoint(100000, 100000));
    Kernel::CPtr<CPolyCurveDo> b = new CPolyCurveDo(bent);
    CBlend open(a.Get(), b.Get(), 1);
    CBaseDoPtr group = open.CreateGroup();
    const std::vector<CPoint> points = Vertices(*CurvesOf(group->GetContainer()->GetAt(1))[0]);
    // The number of points in between is left open; only the two ends are fixed, each half way
    // between its partners: (0, 0) and (0, 100000) give (0, 50000).
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points.front(), CPoint(0, 50000));
    EXPECT_EQ(points.back(), CPoint(100000, 50000));
}

} // namespace
