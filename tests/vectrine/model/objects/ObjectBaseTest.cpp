// The drawing-object base: bounds and their cache, snap points, hit tests,
// transforms reaching the containers above, observers and context menus.
#include "ObjectsTestSupport.h"

#include "model/base/Angles.h"
#include "model/objects/DoContainer.h"
#include "model/objects/SelectionContextId.h"
#include "model/selection/Selection.h"

#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace ObjectsTest;

TEST(ObjectBounds, ThreeKindsComeFromOneComputationAndStayCachedUntilInvalidated)
{
    auto rect = MakeRect(CRect(0, 0, 1000, 500), 100);
    const CRect kind0 = rect->GetBoundsRect(0);
    EXPECT_EQ(kind0, CRect(0, 0, 1000, 500));
    const CRect kind1 = rect->GetBoundsRect(1);
    // Kind 1 adds the line to kind 0, so it must pass the outline on all four sides; how far it
    // reaches is left open.
    EXPECT_TRUE(kind1.left < 0 && kind1.top < 0 && kind1.right > 1000 && kind1.bottom > 500);
    EXPECT_EQ(rect->GetBoundsRect(2), kind1);  // no effects beyond the line

    // The cache holds until an invalidation: the reference stays the same rectangle.
    const CRect* cached = &rect->GetBoundsRect(0);
    EXPECT_EQ(&rect->GetBoundsRect(2), &rect->GetBoundsRect(2));
    rect->Transform(Q2DLtGeneral(Q2DLtTranslate(10, 20)));
    EXPECT_EQ(rect->GetBoundsRect(0), CRect(10, 20, 1010, 520));
    // The address was taken before the move. The new bounds are written into the same storage, so
    // a caller who keeps the reference sees the moved rectangle; one who needs the old values must
    // copy them first.
    EXPECT_EQ(&rect->GetBoundsRect(0), cached);
}

TEST(ObjectBounds, AnObjectInAListIsAtLeastOneUnitEachWay)
{
    auto line = MakeLine(CPoint(0, 100), CPoint(500, 100));
    EXPECT_EQ(line->GetBoundsRect(0).Height(), 0);
    // The bounds asked for above had no height. Joining the group has to replace that cached
    // answer: the bottom goes from 100 to 101, while the width of 500 needs no change.
    auto group = MakeGroup({ line });
    EXPECT_EQ(line->GetBoundsRect(0), CRect(0, 100, 500, 101));
    EXPECT_GE(group->GetBoundsRect(0).Height(), 1);

    struct Case { CRect r; bool degenerate; };
    // One side longer than a unit is enough to count: 2 by 1 is kept, while 1 by 1 and 0 by 0 are
    // degenerate.
    for (const Case& c : { Case { CRect(0, 0, 1, 1), true }, Case { CRect(0, 0, 2, 1), false },
                           Case { CRect(5, 5, 5, 5), true } }) {
        Kernel::CPtr<CPolyCurveDo> object = MakeRect(c.r);
        EXPECT_EQ(object->IsDegenerate(), c.degenerate) << c.r.right;
    }
}

TEST(ObjectSnapPoints, ARotatedRectangleSnapsToItsRotatedBox)
{
    auto rect = MakeRect(CRect(0, 0, 1000, 500));
    // The turn is about the rectangle's own middle, so the first snap point stays at (500, 250)
    // while the others move.
    const Q2DLtGeneral rotation(CPoint(500, 250), Q2DLtRotate(3000));
    rect->Transform(rotation);

    Q2DArrayPoint some;
    // Without the corners there are five points: the centre and the middles of the four sides.
    // Passing true adds the four corners behind them.
    EXPECT_EQ(rect->GetSnapPoints(some, false), 5);
    Q2DArrayPoint all;
    EXPECT_EQ(rect->GetSnapPoints(all, true), 9);
    ASSERT_EQ(all.GetSize(), 9);

    // The order is part of what is tested, since points are compared by index: centre, top,
    // bottom, right, left, then top left, bottom right, top right and bottom left.
    const CPoint local[9] = { { 500, 250 }, { 500, 0 }, { 500, 500 }, { 1000, 250 }, { 0, 250 },
                              { 0, 0 },     { 1000, 500 }, { 1000, 0 }, { 0, 500 } };
    for (int i = 0; i < 9; ++i) {
        CPoint expected = local[i];
        rotation.ApplyTo(expected);
        // Turned points are rounded to whole units, so a difference of up to 2 is allowed.
        EXPECT_NEAR(all[i].x, expected.x, 2) << i;
        EXPECT_NEAR(all[i].y, expected.y, 2) << i;
    }
    // The corners are not those of the axis-aligned bounds.
    const CRect& bounds = rect->GetBoundsRect(0);
    EXPECT_NE(all[5], bounds.TopLeft());

    Q2DArrayPoint extra;
    extra.Add(7, 7);
    rect->SetConnectionPoints(extra);
    Q2DArrayPoint withExtra;
    // The result counts the box's points only. The connection point is added to the array as well,
    // which therefore holds 6 while the call returns 5.
    EXPECT_EQ(rect->GetSnapPoints(withExtra, false), 5);
    EXPECT_EQ(withExtra.GetSize(), 6);
}

TEST(ObjectHitTest, FilledUnfilledHiddenAndLockedAtTheToleranceEdge)
{
    struct Case {
        const char* name;
        bool filled;
        double line;
        CPoint point;
        int tolerance;
        bool hit;
    };
    // Tolerance widens a line but not a bare fill: 3 units beside the filled box misses even with
    // a tolerance of 4. For the line of width 2, a point 4 units out hits and one 5 units out
    // misses. In the last case the point is 10 units out, more than the tolerance, so the hit
    // comes from half the line's width of 20.
    const Case cases[] = {
        { "filled inside", true, 0, { 500, 250 }, 4, true },
        { "filled, just beside its edge", true, 0, { 1003, 250 }, 4, false },
        { "unfilled inside", false, 20, { 500, 250 }, 4, false },
        { "unfilled, tolerance from its line", false, 2, { 500, -4 }, 4, true },
        { "unfilled, one more", false, 2, { 500, -5 }, 4, false },
        { "10 from a line of width 20", false, 20, { 500, -10 }, 4, true },
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the flags set below do not carry over into the next one.
        auto rect = MakeRect(CRect(0, 0, 1000, 500), c.line, c.filled);
        EXPECT_EQ(rect->HitTest(c.point, c.tolerance), c.hit) << c.name;
        // Flags do not change what lies under a point; visibility does change.
        rect->SetFlag(CBaseDo::FlagLocked, true);
        EXPECT_EQ(rect->HitTest(c.point, c.tolerance), c.hit) << c.name << " locked";
        rect->SetFlag(CBaseDo::FlagHidden, true);
        EXPECT_FALSE(rect->IsVisibleIn(nullptr)) << c.name;
    }

    // Groups test the box edge by their own rule: right + tolerance is out.
    auto group = MakeGroup({ MakeRect(CRect(0, 0, 1000, 500), 20) });
    // Kind 2 takes in the line, so the edge tested here lies beyond the rectangle's own right side
    // at 1000.
    const int right = group->GetBoundsRect(2).right;
    EXPECT_FALSE(group->HitTest(CPoint(right + 4, 250), 4));
    EXPECT_TRUE(group->HitTest(CPoint(right + 3, 250), 4));
}

TEST(ObjectTransform, TransformingAChildInvalidatesEveryContainerAbove)
{
    auto child = MakeRect(CRect(0, 0, 100, 100));
    auto inner = MakeGroup({ child, MakeRect(CRect(200, 0, 300, 100)) });
    auto outer = MakeGroup({ inner, MakeRect(CRect(0, 500, 100, 600)) });
    // Asking for the bounds now fills the caches of both groups. Without that, the checks after
    // the child's move could pass even if nothing above it had been invalidated.
    EXPECT_EQ(outer->GetBoundsRect(0), CRect(0, 0, 300, 600));
    EXPECT_EQ(inner->GetBoundsRect(0), CRect(0, 0, 300, 100));

    child->Transform(Q2DLtGeneral(Q2DLtTranslate(0, -1000)));
    // The child now spans -1000 to -900, but its sibling still ends at 100 and holds the bottom
    // there. Outer keeps 600 from its own second child in the same way.
    EXPECT_EQ(inner->GetBoundsRect(0), CRect(0, -1000, 300, 100));
    EXPECT_EQ(outer->GetBoundsRect(0), CRect(0, -1000, 300, 600));

    // A container passes its own transforms down.
    outer->Transform(Q2DLtGeneral(Q2DLtScale(2, 2)));
    // Scaling is about the origin, not the group's corner: the child's top of -1000 becomes -2000
    // and its bottom of -900 becomes -1800.
    EXPECT_EQ(child->GetBoundsRect(0), CRect(0, -2000, 200, -1800));
    EXPECT_EQ(outer->GetBoundsRect(0), CRect(0, -2000, 600, 1200));
}

TEST(ObjectTransform, RotationWrapsAndTheCentreFollows)
{
    // A full turn is 36000, so 35900 + 200 = 36100 wraps to 100, and -100 comes back as 35900.
    EXPECT_EQ(AddAngles(35900, 200), 100);
    EXPECT_EQ(NormaliseAngle(-100), 35900);
    EXPECT_EQ(SinFixed(9000), 32767);
    EXPECT_EQ(SinFixed(27000), -32767);
    // The cosine of 0 must give the value back whole; multiplying by 32767 / 32768 and cutting off
    // the fraction would give 999.
    EXPECT_EQ(MulCos(0, 1000), 1000);

    auto rect = MakeRect(CRect(0, 0, 100, 100));
    rect->AddRotation(35900);
    rect->AddRotation(200);
    EXPECT_EQ(rect->GetRotation(), 100);
    // No centre was set, so it is the middle of the bounds.
    EXPECT_EQ(rect->GetRotationCentre(), CPoint(50, 50));
    rect->Transform(Q2DLtGeneral(Q2DLtTranslate(10, 0)));
    EXPECT_EQ(rect->GetRotationCentre(), CPoint(60, 50));
    rect->InvalidateAll();
    // The move above carried the centre along, whereas InvalidateAll leaves it unset.
    EXPECT_FALSE(rect->IsRotationCentreSet());
}

namespace {

// Records what it is told; may detach itself from the source when told.
class RecordingObserver : public CPolyCurveDo
{
public:
    explicit RecordingObserver(bool detach = false) : m_detach(detach) {}
    void OnObservedChange(CBaseDo* pSource, int code, void*) override
    {
        // Recorded before detaching, so the notification that makes an observer leave still
        // appears in its own list.
        codes.push_back(code);
        if (m_detach)
            pSource->RemoveObserver(this);
    }
    std::vector<int> codes;

private:
    bool m_detach;
};

} // namespace

TEST(ObjectObservers, AttachDetachAndDestroyNotifyWithTheirCodes)
{
    // The observers are declared outside the block so that they outlive the rectangle, and the
    // code sent by its destruction can still be read.
    Kernel::CPtr<RecordingObserver> watcher = new RecordingObserver;
    Kernel::CPtr<RecordingObserver> leaver = new RecordingObserver(true);
    Kernel::CPtr<RecordingObserver> last = new RecordingObserver;
    {
        auto rect = MakeRect(CRect(0, 0, 100, 100));
        rect->AddObserver(watcher);
        // Placed between the other two on purpose: its removal happens while the rectangle is
        // going through its observers, and the one after it must still be told.
        rect->AddObserver(leaver);
        rect->AddObserver(last);

        auto group = MakeGroup({});
        group->Add(rect);  // loud: code 4
        EXPECT_EQ(rect->GetObserverCount(), 2);  // the leaver went while told
        group->Remove(rect);  // code 3
        rect->SetParent(group, true);  // quiet attach: nothing
        rect->SetParent(nullptr, true);  // detach always tells: code 3
    }  // destroyed: code 0
    EXPECT_EQ(watcher->codes, (std::vector<int> { 4, 3, 3, 0 }));
    EXPECT_EQ(leaver->codes, (std::vector<int> { 4 }));
    EXPECT_EQ(last->codes, (std::vector<int> { 4, 3, 3, 0 }));
}

TEST(ObjectContextMenus, TheSelectionChoosesByItsObjects)
{
    CSelection selection;
    EXPECT_EQ(GetSelectionContextId(&selection), 32962);
    auto curve = MakeRect(CRect(0, 0, 10, 10));
    selection.Add(curve);
    EXPECT_EQ(GetSelectionContextId(&selection), 32967);
    auto group = MakeGroup({ MakeRect(CRect(0, 0, 5, 5)) });
    selection.Add(group);
    EXPECT_EQ(GetSelectionContextId(&selection), 32963);
    selection.SetSingle(group);
    // The same group gave another id while a curve was selected beside it, so the choice depends
    // on the whole selection and not just on the last object added.
    EXPECT_EQ(GetSelectionContextId(&selection), 32969);
    // The selection does not take its objects from their lists.
    EXPECT_EQ(curve->GetParent(), nullptr);
}

TEST(ObjectTypeNames, CurvesAndGroupsNameThemselves)
{
    EXPECT_EQ(MakeRect(CRect(0, 0, 10, 10))->GetTypeName(), CString(_T("Closed Curve")));
    EXPECT_EQ(MakeLine(CPoint(0, 0), CPoint(10, 10))->GetTypeName(), CString(_T("Curve")));
    // Two closed outlines in one object: the name for several curves wins over the one for a
    // closed curve.
    Q2DPolyCurve two;
    two.AddRect(CRect(0, 0, 10, 10));
    two.AddRect(CRect(20, 0, 30, 10));
    Kernel::CPtr<CPolyCurveDo> poly = new CPolyCurveDo(two);
    EXPECT_EQ(poly->GetTypeName(), CString(_T("PolyCurve")));
    EXPECT_EQ(MakeGroup({})->GetTypeName(), CString(_T("Group")));
    EXPECT_EQ(MakeGroup({}, CContainerDo::KindBlend)->GetTypeName(), CString(_T("Blend Group")));
    // A kind without a name of its own falls back to the plain one.
    EXPECT_EQ(MakeGroup({}, 55)->GetTypeName(), CString(_T("Group")));
}

TEST(ObjectBounds, BoxesAtTheEndsOfTheRangeStayInIt)
{
    // Geometry a damaged file may hold: boxes reaching the ends of the
    // 32-bit range, grown by a line and a tolerance.
    auto huge = MakeRect(CRect(INT_MIN + 2, INT_MIN + 2, INT_MAX - 2, INT_MAX - 2), 100);
    auto group = MakeGroup({ huge });
    // Growing by the line would pass both ends of the range, so the bounds stop at INT_MAX and
    // INT_MIN instead of wrapping to the other side.
    EXPECT_EQ(huge->GetBoundsRect(1).right, INT_MAX);
    EXPECT_EQ(huge->GetBoundsRect(1).left, INT_MIN);
    // The width is 4294967291, which wraps to -5 in 32 bits and would look like an empty box.
    EXPECT_FALSE(huge->IsDegenerate());
    // Right plus tolerance lies past INT_MAX here; a wrapped sum would be negative and turn the
    // hit into a miss.
    EXPECT_TRUE(group->HitTest(CPoint(INT_MAX - 1, 0), 4));
    const CPoint centre = huge->GetRotationCentre();
    // The two sides add up to -1, so the middle is 0 or -1 depending on the rounding.
    EXPECT_LE(std::abs(centre.x), 1);
    Q2DArrayPoint points;
    EXPECT_EQ(huge->GetSnapPoints(points, true), 9);
}
