// Selected curve nodes: the list's order with -1 parts, stepping along a
// sub-curve, and the iterator over a selection's nodes.
#include "../model/objects/ObjectsTestSupport.h"

#include "model/selection/NodeRefList.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionNodeIterator.h"

#include <Q2DCurve.h>

#include <gtest/gtest.h>

#include <vector>

using namespace ObjectsTest;

namespace {

// Points 0 (node), 1 and 2 (control points), 3 and 4 (nodes).
Q2DCurve OpenCurve()
{
    Q2DCurve curve;
    curve.StartCurve(CPoint(0, 0));
    curve.AddCubic(CPoint(100, 0), CPoint(200, 100), CPoint(200, 200));
    curve.AddLine(CPoint(0, 200));
    return curve;
}

// A closed square: points 0 to 3 and the closing point 4 on point 0.
Q2DCurve ClosedCurve()
{
    Q2DCurve curve;
    curve.StartCurve(CPoint(0, 0));
    curve.AddLine(CPoint(100, 0));
    curve.AddLine(CPoint(100, 100));
    curve.AddLine(CPoint(0, 100));
    curve.AddClose();
    return curve;
}

// Each node is coded as object * 100 + node, so 203 is node 3 of the selection's object 2. The
// codes stay distinct only while an object has fewer than 100 points, and the curve index is left
// out, so two sub-curves of one object would give the same numbers.
std::vector<int> Nodes(const CSelection& selection, bool onCurve, bool allPoints, bool closing)
{
    std::vector<int> nodes;
    CSelectionNodeIterator it;
    // Init already stands on the first match, so IsDone is asked before the first GetRef; flags
    // that match nothing give an empty vector.
    for (it.Init(selection, onCurve, allPoints, closing); !it.IsDone(); it.Next())
        nodes.push_back(it.GetRef().object * 100 + it.GetRef().node);
    return nodes;
}

} // namespace

TEST(NodeRefList, MinusOnePartsMatchOnLookupButNotOnRemoval)
{
    NodeRefList list;
    list.Add({ 2, 0, 5 });
    list.Add({ 1, 1, 0 });
    list.Add({ 2, 0, 3 });
    list.Add({ 2, -1, -1 });  // equivalent to (2, 0, 5): not added
    ASSERT_EQ(list.Count(), 3);
    // The list sorts by object, then curve, then node, whatever the order of adding: (2, 0, 5)
    // went in first and ends up last.
    EXPECT_TRUE(list[0].IsSameAs({ 1, 1, 0 }));
    EXPECT_TRUE(list[1].IsSameAs({ 2, 0, 3 }));

    // A -1 part stands for any value: (2, 0, -1) matches both (2, 0, 3) and (2, 0, 5), while (2,
    // 1, -1) matches none because its curve differs.
    struct Case { NodeRef ref; bool contains; int matching; };
    const Case cases[] = {
        { { 2, -1, -1 }, true, 2 }, { { 2, 0, -1 }, true, 2 }, { { 2, 0, 4 }, false, 0 },
        { { 1, -1, -1 }, true, 1 }, { { 3, -1, -1 }, false, 0 }, { { 2, 1, -1 }, false, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.Contains(c.ref), c.contains) << c.ref.object << "," << c.ref.curve << "," << c.ref.node;
        EXPECT_EQ(list.CountMatching(c.ref), c.matching) << c.ref.object << "," << c.ref.curve << "," << c.ref.node;
    }

    list.Remove({ 2, -1, -1 });  // needs an exact match
    EXPECT_EQ(list.Count(), 3);
    list.Remove({ 2, 0, 3 });
    EXPECT_EQ(list.Count(), 2);

    // The list now holds (1, 1, 0) and (2, 0, 5). Merging adds (0, 0, 0) at its sorted place in
    // front and drops the second (1, 1, 0), which gives three.
    NodeRefList more;
    more.Add({ 0, 0, 0 });
    more.Add({ 1, 1, 0 });
    list.AddAll(more);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_TRUE(list[0].IsSameAs({ 0, 0, 0 }));
}

TEST(NodeRefList, StepMovesToTheNeighbouringNodeAndWrapsAtTheEnds)
{
    CSelection selection;
    auto curve = Kernel::CPtr<CPolyCurveDo>(new CPolyCurveDo(OpenCurve()));
    auto box = MakeGroup({ MakeRect(CRect(0, 0, 5, 5)).Get() });
    selection.Add(curve.Get());
    selection.Add(box.Get());

    // from and to are point indices of OpenCurve. Stepping passes over the control points 1 and 2,
    // so 0 goes on to 3 and 3 goes back to 0.
    struct Case { int from; bool backwards; int to; };
    const Case cases[] = {
        { 0, false, 3 }, { 3, false, 4 }, { 4, false, 0 },  // past the last node: node 0
        { 4, true, 3 },  { 3, true, 0 },  { 0, true, 4 },   // before node 0: the last point
    };
    // Step rewrites the entries in place, so each case starts from a new list.
    for (const Case& c : cases) {
        NodeRefList list;
        list.Add({ 0, 0, c.from });
        list.Add({ 1, 0, 2 });  // a group has no editable curves: left alone
        list.Step(selection, c.backwards);
        EXPECT_TRUE(list[0].IsSameAs({ 0, 0, c.to })) << c.from << (c.backwards ? " back" : " on") << " gave "
                                                     << list[0].node;
        EXPECT_TRUE(list[1].IsSameAs({ 1, 0, 2 }));
    }
}

TEST(SelectionNodeIterator, FlagsChooseNodesControlPointsAndTheClosingPoint)
{
    // The group yields no nodes but still takes index 1, so the closed curve is object 2 and its
    // nodes are coded from 200.
    CSelection selection;
    selection.Add(Kernel::CPtr<CPolyCurveDo>(new CPolyCurveDo(OpenCurve())).Get());
    selection.Add(MakeGroup({ MakeRect(CRect(0, 0, 5, 5)).Get() }).Get());  // skipped
    selection.Add(Kernel::CPtr<CPolyCurveDo>(new CPolyCurveDo(ClosedCurve())).Get());

    // Point 204 lies on point 0 of the square and comes only with closing set. The square has no
    // control points, so asking for those alone gives just 1 and 2 of the open curve.
    struct Case { bool onCurve, allPoints, closing; std::vector<int> nodes; };
    const Case cases[] = {
        { true, false, false, { 0, 3, 4, 200, 201, 202, 203 } },
        { true, true, false, { 0, 1, 2, 3, 4, 200, 201, 202, 203 } },
        { false, true, false, { 1, 2 } },
        { false, false, false, {} },
        { true, false, true, { 0, 3, 4, 200, 201, 202, 203, 204 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Nodes(selection, c.onCurve, c.allPoints, c.closing), c.nodes)
            << c.onCurve << c.allPoints << c.closing;

    // One Next from node 0 lands on point 3, the cubic's end at (200, 200), and not on control
    // point 1.
    CSelectionNodeIterator it;
    it.Init(selection, true, false, false);
    it.Next();
    EXPECT_EQ(it.GetPoint(), CPoint(200, 200));
}
