// Editing curves node by node: hit testing segments, inserting, removing and
// reordering nodes, always keeping the shape the nodes describe.
#include <Quarn2D.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The curve drawn as a polyline, for comparing shapes.
std::vector<CPoint> Flat(const Q2DCurve &curve)
{
    Q2DArrayPoint flat;
    curve.ExpandAdaptive(flat, 2);
    return std::vector<CPoint>(flat.GetData(), flat.GetData() + flat.GetSize());
}

// Every point of b lies within tolerance of a's polyline and the reverse.
bool SameShape(const Q2DCurve &a, const Q2DCurve &b, int tolerance = 6)
{
    // A single pass is one-sided: a curve covering just part of the other would satisfy it, so the
    // return below runs it both ways. The points come from one curve's polyline, but they are hit
    // tested against the other curve itself. An empty polyline passes here at once, and the
    // opposite pass then fails because an empty curve has no hits.
    auto within = [&](const Q2DCurve &line, const Q2DCurve &points) {
        for (const CPoint &p : Flat(points))
            if (!line.HitTest(p, tolerance)) return false;
        return true;
    };
    return within(a, b) && within(b, a);
}

// Masks the node kind out of the type words, so that sharp or smooth makes no difference to a
// comparison. In the lists below 0x10 is a node, 0x20 a leaving and 0x30 an arriving control
// point.
std::vector<WORD> Roles(const Q2DCurve &c)
{
    std::vector<WORD> roles;
    for (INT_PTR i = 0; i < c.GetPointCount(); ++i) roles.push_back(c.GetType(i) & Q2DPR_MASK);
    return roles;
}

// An open curve: a line (0,0)-(1000,0), then a cubic to (2000,1000).
Q2DCurve LineThenCubic()
{
    // Indexes used by the tests: nodes 0, 1 and 4, control points 2 and 3. Segments go by the node
    // that starts them, so the line is 0 and the cubic 1.
    Q2DCurve c;
    c.StartCurve(CPoint(0, 0));
    c.AddLine(CPoint(1000, 0));
    c.AddCubic(CPoint(1500, 0), CPoint(2000, 500), CPoint(2000, 1000));
    return c;
}

// A closed square of side 1000 with a cubic bulge on its right side.
Q2DCurve ClosedShape()
{
    // Seven points: nodes 0, 1, 4, 5 and 6, control points 2 and 3. Point 6 repeats point 0, so
    // the closing line is segment 5.
    Q2DCurve c;
    c.StartCurve(CPoint(0, 0));
    c.AddLine(CPoint(1000, 0));
    c.AddCubic(CPoint(1400, 300), CPoint(1400, 700), CPoint(1000, 1000));
    c.AddLine(CPoint(0, 1000));
    c.AddClose();
    return c;
}

TEST(Q2DCurveEdit, HitTestGivesTheNearestSegmentItsParameterAndPoint)
{
    const Q2DCurve open = LineThenCubic();
    Q2DCurve implicitClose;  // closed without the closing line stored
    implicitClose.AddPolyline(std::vector<CPoint> { { 0, 0 }, { 1000, 0 }, { 1000, 1000 } }.data(), 3);
    implicitClose.SetIsClosed(TRUE);
    // The curve member is a reference. Brace initialization keeps the ClosedShape() temporary
    // alive as long as the table. The cubic's middle is (1000 + 3*1500 + 3*2000 + 2000) / 8 =
    // 1687.5 across and (3*500 + 1000) / 8 = 312.5 down, hence (1688, 313).
    const struct {
        const char *what;
        const Q2DCurve &curve;
        CPoint at;
        int tolerance;
        BOOL hit;
        INT_PTR segment;
        double param;
        CPoint nearest;
    } cases[] = {
        { "on the line", open, { 250, 10 }, 10, TRUE, 0, 0.25, { 250, 0 } },
        { "just beyond the tolerance", open, { 250, 11 }, 10, FALSE, -1, 0, {} },
        { "the cubic's end", open, { 2000, 1000 }, 1, TRUE, 1, 1.0, { 2000, 1000 } },
        { "the cubic's middle", open, { 1688, 312 }, 3, TRUE, 1, 0.5, { 1688, 313 } },
        { "the stored closing line", ClosedShape(), { 0, 500 }, 1, TRUE, 5, 0.5, { 0, 500 } },
        { "the implicit closing line", implicitClose, { 500, 500 }, 1, TRUE, 2, 0.5, { 500, 500 } },
        { "far away", open, { 5000, 5000 }, 100, FALSE, -1, 0, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        INT_PTR segment = -1;
        double param = 0;
        CPoint nearest;
        ASSERT_EQ(c.curve.HitTest(c.at, c.tolerance, &segment, &param, &nearest), c.hit);
        if (!c.hit) continue;
        EXPECT_EQ(segment, c.segment);
        EXPECT_NEAR(param, c.param, 0.01);
        // Allows for rounding to whole units, as the cubic's middle falls on half units both ways.
        EXPECT_LE(std::abs(nearest.x - c.nearest.x) + std::abs(nearest.y - c.nearest.y), 2);
    }
    // With no segments even a wide tolerance finds nothing, and the three output pointers may be
    // left out.
    EXPECT_FALSE(Q2DCurve().HitTest(CPoint(0, 0), 1000));
}

TEST(Q2DCurveEdit, AppendedNodesSplitSegmentsWithoutChangingTheShape)
{
    // On a line the new node takes the given point, here 0.4 of 1000, and goes in right after the
    // node that starts the segment.
    Q2DCurve line = LineThenCubic();
    EXPECT_EQ(line.AppendNode(0, CPoint(400, 0), 0.4), 1);
    EXPECT_EQ(line.GetPoint(1), CPoint(400, 0));
    EXPECT_EQ(line.GetType(1), Q2DPR_ONCURVE | Q2DNK_SHARP);
    EXPECT_TRUE(SameShape(line, LineThenCubic()));

    Q2DCurve cubic = LineThenCubic();
    // On a cubic the given point (0,0) is ignored and the parameter decides. The split adds a node
    // and two control points, so five points become eight, and the new node comes after the first
    // half's two control points, at index 4.
    EXPECT_EQ(cubic.AppendNode(1, CPoint(0, 0), 0.5), 4);
    EXPECT_EQ(Roles(cubic), (std::vector<WORD> { 0x10, 0x10, 0x20, 0x30, 0x10, 0x20, 0x30, 0x10 }));
    EXPECT_EQ(cubic.GetType(4), Q2DPR_ONCURVE | Q2DNK_SMOOTH);
    EXPECT_EQ(cubic.GetPoint(4), CPoint(1688, 313));  // the cubic's own point at 0.5
    EXPECT_TRUE(SameShape(cubic, LineThenCubic(), 3));

    // The implicit closing line of a closed curve takes a node at its end.
    Q2DCurve triangle;
    triangle.AddPolyline(std::vector<CPoint> { { 0, 0 }, { 1000, 0 }, { 1000, 1000 } }.data(), 3);
    triangle.SetIsClosed(TRUE);
    // Segment 2 runs from the last stored node back to the first, so its new node is added behind
    // the others, at index 3.
    EXPECT_EQ(triangle.AppendNode(2, CPoint(500, 500), 0.5), 3);
    EXPECT_EQ(triangle.GetPoint(3), CPoint(500, 500));

    // Indexes that start no segment change nothing.
    Q2DCurve same = LineThenCubic();
    // Index 2 is a control point and 4 is the open curve's last node; -1 and 99 lie outside the
    // curve.
    for (const INT_PTR bad : { INT_PTR(-1), INT_PTR(2), INT_PTR(4), INT_PTR(99) })
        EXPECT_EQ(same.AppendNode(bad, CPoint(0, 0), 0.5), -1) << bad;
    EXPECT_EQ(same.GetPointCount(), LineThenCubic().GetPointCount());
}

TEST(Q2DCurveEdit, ClosestNodeRotationAndReversalKeepTheShape)
{
    const Q2DCurve shape = ClosedShape();
    // Control point 3 at (1400,700) is about 224 away and node 4 about 316, so counting control
    // points would give the wrong index.
    EXPECT_EQ(shape.FindClosestOnCurvePoint(CPoint(1300, 900)), 4);  // control points are no nodes
    EXPECT_EQ(shape.FindClosestOnCurvePoint(CPoint(100, 1100)), 5);
    EXPECT_EQ(Q2DCurve().FindClosestOnCurvePoint(CPoint(0, 0)), -1);

    Q2DCurve rotated = shape;
    // The old closing node (0,0) must merge with its twin and the new start must gain one at the
    // end, which is why the count stays at seven.
    ASSERT_TRUE(rotated.Rotate(4));
    EXPECT_EQ(rotated.GetPoint(0), CPoint(1000, 1000));
    EXPECT_EQ(rotated.GetPoint(rotated.GetPointCount() - 1), CPoint(1000, 1000));
    EXPECT_EQ(rotated.GetPointCount(), shape.GetPointCount());
    EXPECT_TRUE(SameShape(rotated, shape, 2));
    Q2DCurve notANode = shape;
    EXPECT_FALSE(notANode.Rotate(3));
    Q2DCurve open = LineThenCubic();
    EXPECT_FALSE(open.Rotate(1)) << "an open curve keeps its start";

    Q2DCurve reversed = LineThenCubic();
    // Turning the order round is not enough, as the type words would then read 0x10, 0x30, 0x20,
    // 0x10, 0x10. Leaving and arriving roles have to be swapped as well.
    reversed.Reverse();
    EXPECT_EQ(reversed.GetPoint(0), CPoint(2000, 1000));
    EXPECT_EQ(Roles(reversed), (std::vector<WORD> { 0x10, 0x20, 0x30, 0x10, 0x10 }));
    EXPECT_TRUE(SameShape(reversed, LineThenCubic(), 2));
    reversed.Reverse();
    EXPECT_EQ(Roles(reversed), Roles(LineThenCubic()));
}

TEST(Q2DCurveEdit, RemovedNodesJoinTheSegmentsBesideThem)
{
    // Two cubics joined at (1000, 0).
    Q2DCurve twoCubics;
    twoCubics.StartCurve(CPoint(0, 0));
    twoCubics.AddCubic(CPoint(300, -300), CPoint(700, -300), CPoint(1000, 0));
    twoCubics.AddCubic(CPoint(1300, 300), CPoint(1700, 300), CPoint(2000, 0));
    // Removal may change the shape, so exact points are compared. Between two cubics the outer
    // control points survive and the two beside the node go with it. At an open end the whole end
    // segment goes. On a closed curve both copies of the first node go and the next node,
    // (1000,0), becomes start and closing node.
    const struct {
        const char *what;
        Q2DCurve curve;
        INT_PTR index;
        BOOL ok;
        std::vector<CPoint> points;
    } cases[] = {
        { "between two cubics", twoCubics, 3, TRUE, { { 0, 0 }, { 300, -300 }, { 1700, 300 }, { 2000, 0 } } },
        { "between a line and a cubic", LineThenCubic(), 1, TRUE,
          { { 0, 0 }, { 1500, 0 }, { 2000, 500 }, { 2000, 1000 } } },
        { "an open curve's first node", LineThenCubic(), 0, TRUE,
          { { 1000, 0 }, { 1500, 0 }, { 2000, 500 }, { 2000, 1000 } } },
        { "an open curve's last node", LineThenCubic(), 4, TRUE, { { 0, 0 }, { 1000, 0 } } },
        { "a control point", LineThenCubic(), 2, FALSE, {} },
        { "past the end", LineThenCubic(), 5, FALSE, {} },
        { "a closed curve's first node", ClosedShape(), 0, TRUE,
          { { 1000, 0 }, { 1400, 300 }, { 1400, 700 }, { 1000, 1000 }, { 0, 1000 }, { 1000, 0 } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Q2DCurve curve = c.curve;
        ASSERT_EQ(curve.RemoveOnCurvePoint(c.index), c.ok);
        if (!c.ok) {
            EXPECT_EQ(curve.GetPointCount(), c.curve.GetPointCount());
            continue;
        }
        std::vector<CPoint> points;
        for (INT_PTR i = 0; i < curve.GetPointCount(); ++i) points.push_back(curve.GetPoint(i));
        EXPECT_EQ(points, c.points);
        // Dropping the first node together with its segment must not leave a control point in
        // front.
        EXPECT_EQ(curve.GetType(0) & Q2DPR_MASK, Q2DPR_ONCURVE);
        EXPECT_EQ(curve.IsClosed(), c.curve.IsClosed());
    }

    // Too few nodes would be left.
    Q2DCurve line;
    line.StartCurve(CPoint(0, 0));
    line.AddLine(CPoint(10, 0));
    // Removing an end would leave a single point. The triangle below stores four points but has
    // three distinct nodes, and two could not enclose an area.
    EXPECT_FALSE(line.RemoveOnCurvePoint(1));
    Q2DCurve triangle;
    triangle.AddPolyline(std::vector<CPoint> { { 0, 0 }, { 1000, 0 }, { 1000, 1000 } }.data(), 3);
    triangle.AddClose();
    EXPECT_FALSE(triangle.RemoveOnCurvePoint(1));
    EXPECT_EQ(triangle.GetPointCount(), 4);
}

} // namespace
