// The curve node tool in a real view: selecting nodes by click, Shift-click,
// marquee and Tab, control points reached only from one selected node,
// node, handle and segment drags, closing by a drag, double-click insertion.
#include "LineToolFixture.h"

#include "model/selection/NodeRefList.h"
#include "tools/line/CurveNodeMt.h"
#include "tools/line/CurveNodeMtDragHelpers.h"

#include <functional>
#include <vector>

using namespace LineToolTest;

namespace {

// Checks how the curve node tool selects and edits points of a curve that is already in the
// document. These three nodes form an open right angle with sides of 216000 units, and most tests
// start from it. Start puts the curve on the spread, selects it and then makes the tool current;
// gestures follow in spread coordinates, and the tests read the curve, the selected node indices
// and the undo stack. Node indices count control points as well, so the second node of a cubic is
// point 3. Bending and conversion to a cubic are also called directly, without a view, so that
// their numbers can be compared exactly.
const CPoint NodeA(144000, 144000), NodeB(360000, 144000), NodeC(360000, 360000);

class CurveNodeToolTest : public LineToolFixture
{
public:
    // NodeA line NodeA-NodeB-NodeC (or a given curve), selected, with the node tool current.
    CPolyCurveDo* Start(const Q2DCurve& curve)
    {
        // The local pointer ends with this function, so the returned address stays good only as
        // long as the spread holds the object.
        Kernel::CPtr<CPolyCurveDo> line(new CPolyCurveDo(curve));
        doc->GetSpread(0)->AddObject(line.Get());
        // The curve is selected before the command, so the tool finds it when it becomes current.
        Selection().SetSingle(line.Get(), 0);
        Command(ID_TOOL_NODE);
        return line.Get();
    }
    static Q2DCurve Polyline()
    {
        Q2DCurve curve;
        curve.StartCurve(NodeA);
        curve.AddLine(NodeB);
        curve.AddLine(NodeC);
        return curve;
    }
    // Null when another tool is current.
    CCurveNodeMt* NodeTool() const { return dynamic_cast<CCurveNodeMt*>(Tool()); }
    std::vector<int> Selected() const
    {
        // The indices keep the order of the selection's own list, and the tests compare that order
        // too.
        std::vector<int> nodes;
        const NodeRefList& list = Selection().GetSelectedNodes();
        for (int i = 0; i < list.Count(); ++i)
            nodes.push_back(list[i].node);
        return nodes;
    }
};

} // namespace

TEST_F(CurveNodeToolTest, ClicksShiftClicksMarqueesAndTabSelectNodes)
{
    struct Case {
        const char* what;
        std::function<void(CurveNodeToolTest&)> gesture;
        std::vector<int> nodes;
    };
    // The click on empty space is 156000 units from the first segment and 160000 from the second,
    // so it hits neither. The marquee spans x from 300000 to 400000, which holds the nodes at
    // 360000 and leaves out the one at 144000.
    const Case cases[] = {
        { "a click selects one node", [](CurveNodeToolTest& t) { t.Click(NodeB); }, { 1 } },
        { "Shift-click adds", [](CurveNodeToolTest& t) {
              t.Click(NodeA);
              t.Click(NodeC, MK_SHIFT);
          }, { 0, 2 } },
        { "Shift-click on a selected node takes it off", [](CurveNodeToolTest& t) {
              t.Click(NodeA);
              t.Click(NodeC, MK_SHIFT);
              t.Click(NodeA, MK_SHIFT);
          }, { 2 } },
        { "a click on empty space clears", [](CurveNodeToolTest& t) {
              t.Click(NodeA);
              t.Click(CPoint(200000, 300000));
          }, {} },
        { "a marquee takes the nodes inside", [](CurveNodeToolTest& t) {
              t.Drag(CPoint(300000, 100000), CPoint(400000, 400000));
          }, { 1, 2 } },
        { "Tab on the last node of an open line wraps to the first", [](CurveNodeToolTest& t) {
              t.Click(NodeC);
              t.Key(VK_TAB);
          }, { 0 } },
        { "Shift+Tab on the first node goes to the last", [](CurveNodeToolTest& t) {
              t.Click(NodeA);
              // Shift is set as a key state because Tab arrives as a key message without mouse
              // flags. It is cleared again so that later input is not taken as shifted.
              t.SetKey(VK_SHIFT, true);
              t.Key(VK_TAB);
              t.SetKey(VK_SHIFT, false);
          }, { 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new view for each case keeps the nodes and objects of the last one from carrying over.
        MakeView();
        Start(Polyline());
        ASSERT_NE(NodeTool(), nullptr);
        c.gesture(*this);
        EXPECT_EQ(Selected(), c.nodes);
        // Selecting must not add or remove objects, whichever gesture did it.
        EXPECT_EQ(ObjectCount(), 1);
    }
}

TEST_F(CurveNodeToolTest, DraggingNodesMovesThemInOneStepAndNothingForNoMove)
{
    Start(Polyline());
    // Read after Start, so it does not matter whether adding the curve made a step of its own.
    const int steps = UndoCount();
    Drag(NodeB, NodeB);
    EXPECT_EQ(UndoCount(), steps);
    const CPoint to = NodeB + CSize(0, 72000);
    Drag(NodeB, to);
    EXPECT_EQ(UndoText(), CString("Edit Curve"));
    // The mouse moves in whole pixels, so the dragged node may land up to 1500 units off. The node
    // that was not dragged must keep its exact place, and so must the dragged one after undo.
    EXPECT_LE(std::abs(Curve()->GetPoint(1).y - to.y), 1500);
    EXPECT_EQ(Curve()->GetPoint(0), NodeA);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Curve()->GetPoint(1), NodeB);
}

TEST_F(CurveNodeToolTest, AnEndDroppedOnTheOtherEndClosesTheLine)
{
    Start(Polyline());
    Click(NodeC);
    ASSERT_EQ(Selected(), std::vector<int> { 2 });
    Press(NodeC);
    // The drop is 500 units off the first node on both axes, so closing has to work by nearness
    // and not by an exact hit.
    MoveTo(NodeA + CSize(500, 500));
    auto* pHelper = NodeTool()->GetDragHelper();
    ASSERT_NE(pHelper, nullptr);
    // Read while the button is still down: the cursor has to announce the closing before the
    // release carries it out.
    EXPECT_EQ(pHelper->GetCursorId(), 236);
    Release(NodeA + CSize(500, 500));
    EXPECT_TRUE(Curve()->IsClosed());
    // The last point equals the first exactly, so the dropped end was moved onto the other one and
    // the 500 units are gone.
    EXPECT_EQ(Curve()->GetPoint(Curve()->GetPointCount() - 1), Curve()->GetPoint(0));
}

TEST_F(CurveNodeToolTest, ControlPointsAnswerOnlyForOneSelectedNodeAndMakeSmartNodesSymmetric)
{
    Q2DCurve curve;
    curve.StartCurve(NodeA, Q2DNK_SMART);
    // Points 0, 3 and 6 are the nodes, with two control points between each pair. The control
    // points are given on the nodes themselves, and UpdateSmartPoints then works out their places.
    curve.AddCubic(NodeA, NodeB, NodeB, Q2DNK_SMART, Q2DNK_SMART, TRUE);
    curve.AddCubic(NodeB, NodeC, NodeC, Q2DNK_SMART, Q2DNK_SMART, FALSE);
    curve.UpdateSmartPoints();
    Start(curve);
    // Point 4 is the control point that leaves the middle node, point 3.
    const CPoint handle = Curve()->GetPoint(4);
    // Two nodes selected: the handle is no control point to hit.
    Click(NodeA);
    Click(NodeB, MK_SHIFT);
    NodeRef ref;
    CPoint layout = handle;
    // The hit test takes layout coordinates, while the curve's points are in spread coordinates.
    view->GetSpreadToLayoutTransform(0).ApplyTo(layout);
    // Hitting something else here is allowed; only the control point must not answer.
    EXPECT_FALSE(NodeTool()->HitTestNode(layout, ref) && ref.node == 4);
    // Shift-click on a selected node takes it off, which leaves the middle node alone and brings
    // its control points within reach.
    Click(NodeA, MK_SHIFT);
    ASSERT_TRUE(NodeTool()->HitTestNode(layout, ref));
    EXPECT_EQ(ref.node, 4);
    Drag(handle, handle + CSize(0, 50000));
    EXPECT_EQ(UndoText(), CString("Edit Curve"));
    // Both nodes of the segment began as smart. Moving a handle by hand turns its node symmetric,
    // so the partner keeps mirroring it.
    EXPECT_EQ(Curve()->GetPointMoveType(3), Q2DNK_SYMMETRIC);
    // The partner handle mirrors the dragged one about the node.
    const CPoint node = Curve()->GetPoint(3);
    EXPECT_EQ(Curve()->GetPoint(2), CPoint(2 * node.x - Curve()->GetPoint(4).x, 2 * node.y - Curve()->GetPoint(4).y));
}

TEST_F(CurveNodeToolTest, ASegmentDragBendsAStraightSegmentIntoACubic)
{
    Start(Polyline());
    // The middle of the first segment, (252000, 144000), far from both nodes, so that the press
    // takes the segment.
    const CPoint grab((NodeA.x + NodeB.x) / 2, NodeA.y);
    Drag(grab, grab + CSize(0, 72000));
    EXPECT_EQ(UndoText(), CString("Edit Curve"));
    // The line had three points; the bent segment gains two control points between its nodes.
    ASSERT_EQ(Curve()->GetPointCount(), 5);
    EXPECT_EQ(Curve()->GetType(1), WORD(Q2DPR_LEAVE | Q2DNK_SHARP));
    EXPECT_EQ(Curve()->GetType(2), WORD(Q2DPR_ARRIVE | Q2DNK_SHARP));
    // The grabbed point followed the pointer.
    INT_PTR segment = -1;
    EXPECT_TRUE(Curve()->HitTest(grab + CSize(0, 72000), 2000, &segment));
    // The first segment still begins at point 0, and dragging it leaves its starting node
    // selected.
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(Selected(), std::vector<int> { 0 });
}

TEST_F(CurveNodeToolTest, BendingHoldsTheWeightNearTheSegmentEnds)
{
    struct Case {
        float t;
        CSize first, second;  // how far the two control points move
    };
    // Offset (0, 300): at t = 0.5 the weight is 0.375, g = 800.
    const Case cases[] = {
        { 0.5f, CSize(0, 400), CSize(0, 400) },
        // At t = 0 the weight is held at 0.001: g = 300000, all on the first.
        { 0.0f, CSize(0, 300000), CSize(0, 0) },
        { 1.0f, CSize(0, 0), CSize(0, 300000) },
    };
    for (const Case& c : cases) {
        Q2DCurve curve;
        curve.StartCurve(CPoint(0, 0));
        curve.AddCubic(CPoint(100, 0), CPoint(200, 0), CPoint(300, 0));
        CCurveNodeMtCurveDragHelper::Bend(curve, 0, c.t, CSize(0, 300));
        EXPECT_EQ(curve.GetPoint(1) - CPoint(100, 0), c.first) << c.t;
        EXPECT_EQ(curve.GetPoint(2) - CPoint(200, 0), c.second) << c.t;
    }
    Q2DCurve line;
    line.StartCurve(CPoint(0, 0));
    line.AddLine(CPoint(300, 0));
    // The control points go to one and two thirds of the line, 100 and 200 of 300, so the segment
    // stays straight until it is bent.
    CCurveNodeMtCurveDragHelper::ToCubic(line, 0);
    ASSERT_EQ(line.GetPointCount(), 4);
    EXPECT_EQ(line.GetPoint(1), CPoint(100, 0));
    EXPECT_EQ(line.GetPoint(2), CPoint(200, 0));
}

TEST_F(CurveNodeToolTest, ADoubleClickOnASegmentInsertsANode)
{
    Start(Polyline());
    const CPoint at = Window(CPoint((NodeA.x + NodeB.x) / 2, NodeA.y));
    // This is the order in which Windows reports a double click: the second press arrives as
    // WM_LBUTTONDBLCLK in place of another button down. The first press and release have to leave
    // the segment as it is.
    Post(WM_MOUSEMOVE, 0, at);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, at);
    Post(WM_LBUTTONUP, 0, at);
    Post(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    Post(WM_LBUTTONUP, 0, at);
    Pump();
    EXPECT_EQ(UndoText(), CString("Edit Curve"));
    // Three points become four. A node put into a straight segment brings no control points with
    // it.
    EXPECT_EQ(Curve()->GetPointCount(), 4);
}

TEST_F(CurveNodeToolTest, DeleteRemovesSelectedNodesAndWhatCannotStandWithoutThem)
{
    const CPoint NodeD(144000, 360000);
    // Builds a closed outline of straight segments. The list must have at least one point, since
    // the first one starts the curve.
    auto closed = [](std::vector<CPoint> points) {
        Q2DCurve curve;
        curve.StartCurve(points[0]);
        for (size_t i = 1; i < points.size(); ++i)
            curve.AddLine(points[i]);
        curve.AddClose();
        return curve;
    };
    struct Case {
        const char* what;
        Q2DCurve curve;
        std::vector<CPoint> deleted;
        int objects;       // left on the spread
        int nodes;         // on-curve points of what is left
        bool closed;
        std::vector<int> selectedAfter;
    };
    // An open line needs two nodes and a closed shape three; with fewer left the object goes as a
    // whole. The selection moves to the node that took the deleted one's index, so taking node 2
    // out of the square selects the new node 2. After the last node of a line it is the new last
    // one.
    const Case cases[] = {
        { "an inner node of an open line", Polyline(), { NodeB }, 1, 2, false, { 1 } },
        { "the last node of an open line", Polyline(), { NodeC }, 1, 2, false, { 1 } },
        { "two nodes of a three-node line leave no line", Polyline(), { NodeA, NodeB }, 0, 0, false, {} },
        { "a node of a closed triangle leaves no shape", closed({ NodeA, NodeB, NodeC }), { NodeB }, 0, 0, false, {} },
        { "a node of a closed square leaves a triangle", closed({ NodeA, NodeB, NodeC, NodeD }), { NodeC }, 1, 3, true, { 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeView();
        Start(c.curve);
        const int steps = UndoCount();
        // The plain click starts a new selection and the Shift-clicks add to it.
        Click(c.deleted[0]);
        for (size_t i = 1; i < c.deleted.size(); ++i)
            Click(c.deleted[i], MK_SHIFT);
        // Confirms the selection before Delete, so a missed click is not mistaken for a wrong
        // deletion.
        ASSERT_EQ(Selection().GetSelectedNodes().Count(), static_cast<int>(c.deleted.size()));
        Key(VK_DELETE);
        EXPECT_EQ(ObjectCount(), c.objects);
        // Losing the whole object is still one step, under the same name as losing a node.
        EXPECT_EQ(UndoCount(), steps + 1);
        EXPECT_EQ(UndoText(), CString("Edit Curve"));
        if (c.objects > 0) {
            ASSERT_NE(Curve(), nullptr);
            int nodes = 0;
            for (INT_PTR i = 0; i < Curve()->GetPointCount(); ++i)
                nodes += Curve()->IsOnCurve(i) ? 1 : 0;
            // A closed curve may repeat its first point at the end. The square without its third
            // corner has the on-curve points A, B, D and A again, which is 4 - 1 = 3 nodes.
            if (Curve()->IsClosed() && Curve()->GetPoint(Curve()->GetPointCount() - 1) == Curve()->GetPoint(0))
                --nodes;
            EXPECT_EQ(nodes, c.nodes);
            EXPECT_EQ(static_cast<bool>(Curve()->IsClosed()), c.closed);
            EXPECT_EQ(Selected(), c.selectedAfter);
        }
        // One step brings everything back.
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(ObjectCount(), 1);
        ASSERT_NE(Curve(), nullptr);
        // The comparison with the case's own curve shows that the removed points are back, also
        // where the object itself had gone.
        EXPECT_EQ(Curve()->GetPointCount(), c.curve.GetPointCount());
    }
}
