// The selection and object queries the whole program relies on.
#include "model/objects/FilledDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"

#include <Q2DCurve.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

Kernel::CPtr<CPolyCurveDo> Curve(const CRect& rect)
{
    Q2DCurve curve;
    curve.AddRect(rect);
    return new CPolyCurveDo(curve);
}

} // namespace

TEST(SelectionQueries, ApproxDistanceHalvesTheShorterSideWithoutOverflow)
{
    struct Case {
        int x1, y1, x2, y2, expected;
    };
    const Case cases[] = {
        { 0, 0, 300, 400, 550 },
        { 0, 0, 0, 250, 250 },
        { 300, 400, 0, 0, 550 },
        { -5, -5, 5, 5, 15 },
        // Across the whole coordinate range the sum no longer fits an int.
        { INT_MIN, 0, INT_MAX, 0, INT_MAX },
        { INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX },
        { -1000000000, 0, 1000000000, 0, 2000000000 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApproxDistance(c.x1, c.y1, c.x2, c.y2), c.expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

TEST(SelectionQueries, AnglesAddAndWrapBelowAFullTurn)
{
    struct Case {
        int a, b, sum, difference;
    };
    const Case cases[] = {
        { 35000, 2000, 1000, 33000 },
        { 100, 200, 300, 35900 },
        { 0, 9000, 9000, 27000 },
        { 18000, 18000, 0, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddAngle(c.a, c.b), c.sum) << c.a << "+" << c.b;
        EXPECT_EQ(AngleDifference(c.a, c.b), c.difference) << c.a << "-" << c.b;
    }
    // A second angle above a full turn gives the plain sum.
    EXPECT_EQ(AddAngle(100, 40000), 40100);
}

TEST(SelectionQueries, SingleFilledObjectOfAListOfOne)
{
    CSelection selection;
    EXPECT_EQ(GetSingleFilledDo(nullptr), nullptr);
    EXPECT_EQ(GetSingleFilledDo(&selection), nullptr);

    // A group whose third child is the first filled object: the group itself
    // is no filled object, so the search goes into it.
    auto a = Curve(CRect(0, 0, 10, 10));
    auto b = Curve(CRect(20, 0, 30, 10));
    auto c = Curve(CRect(40, 0, 50, 10));
    Kernel::CPtr<CGroupDo> inner(new CGroupDo);
    Kernel::CPtr<CGroupDo> innerToo(new CGroupDo);
    Kernel::CPtr<CGroupDo> group(new CGroupDo);
    inner->Add(a.Get());
    group->Add(inner.Get());
    group->Add(innerToo.Get());
    group->Add(b.Get());
    selection.Add(group.Get());
    EXPECT_EQ(GetSingleFilledDo(&selection), b.Get()) << "the top level wins over a deeper, earlier match";

    selection.RemoveAll();
    selection.Add(a.Get());
    selection.Add(c.Get());
    EXPECT_EQ(GetSingleFilledDo(&selection), nullptr) << "two filled objects are no single one";
    EXPECT_EQ(FindFirstFilledDo(selection), a.Get());
}
