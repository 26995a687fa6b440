/*
 * Splices a stroke into a curve by finding both stroke ends on the target, trimming the stroke to
 * those points, turning it to run with the target and exchanging the points between them.
 * Inserting or removing points renumbers those behind them, so the order of the steps matters. The
 * stroke is taken by value and the caller's copy stays whole; the target is edited in place.
 */
#include "tools/line/StrokeJoin.h"

namespace StrokeJoin {

namespace {

// The node index of the on-curve point at or after the index.
INT_PTR NextNode(const Q2DCurve& curve, INT_PTR i)
{
    // Steps over control points; the result equals the point count when no node follows.
    while (i < curve.GetPointCount() && !curve.IsOnCurve(i))
        ++i;
    return i;
}

} // namespace

void TrimStroke(Q2DCurve& stroke, const CPoint& a, const CPoint& b, int tolerance)
{
    if (stroke.IsClosed() || stroke.GetPointCount() < 2)
        return;
    INT_PTR segment = 0;
    double t = 0;
    CPoint at;
    // Generous reach: the ends were drawn near the points.
    const int reach = tolerance * 4 + 1;
    if (stroke.HitTest(a, reach, &segment, &t, &at)) {
        INT_PTR node = -1;
        if (t <= 0)
            node = segment;
        else if (t >= 1)
            node = NextNode(stroke, segment + 1);
        else
            node = stroke.AppendNode(segment, at, t);
        // Drops the points ahead of the cut; at node 0 there are none.
        if (node > 0 && node < stroke.GetPointCount())
            stroke.RemovePoints(0, node);
    }
    // Looked up after the first cut, because that cut renumbers the segments.
    if (stroke.HitTest(b, reach, &segment, &t, &at)) {
        INT_PTR node = -1;
        if (t <= 0)
            node = segment;
        else if (t >= 1)
            node = NextNode(stroke, segment + 1);
        else
            node = stroke.AppendNode(segment, at, t);
        if (node > 0 && node < stroke.GetPointCount())
            stroke.RemovePoints(node + 1, stroke.GetPointCount());
    }
}

bool JoinStroke(Q2DCurve& target, Q2DCurve stroke, int tolerance)
{
    if (stroke.GetPointCount() < 2 || target.GetPointCount() < 2)
        return false;
    INT_PTR i = 0, j = 0;
    double tA = 0, tB = 0;
    CPoint A, B;
    if (!target.HitTest(stroke.GetPoint(0), tolerance, &i, &tA, &A) ||
        !target.HitTest(stroke.GetPoint(stroke.GetPointCount() - 1), tolerance, &j, &tB, &B))
        return false;
    TrimStroke(stroke, A, B, tolerance);
    if (stroke.GetPointCount() < 2)
        return false;
    // Trimming finds points near A and B; setting the ends exactly leaves no gap at the joins.
    stroke.GetPoints()[0] = A;
    stroke.GetPoints()[stroke.GetPointCount() - 1] = B;
    // From here on A lies before B along the target. A stroke from segment 5 to segment 2 is
    // reversed and its ends exchanged.
    if (j < i || (j == i && tA > tB)) {
        stroke.Reverse();
        std::swap(A, B);
        std::swap(i, j);
        std::swap(tA, tB);
    }
    // On a closed target of 12 points with i = 1 and j = 9, 16 > 12, so the stretch through the
    // start goes.
    const bool wrap = target.IsClosed() && (j - i) * 2 > target.GetPointCount();

    // Nodes at B, then at A (the segment split at B first when both lie on
    // one segment, so A's parameter is rescaled to the shorter piece).
    const INT_PTR before = target.GetPointCount();
    INT_PTR nodeB = tB <= 0 ? j : (tB >= 1 ? NextNode(target, j + 1) : target.AppendNode(j, B, tB));
    if (nodeB < 0 || nodeB >= target.GetPointCount())
        return false;
    // With tA = 0.2 and tB = 0.8 on one segment, A lies at 0.25 of the piece left before B.
    const double paramA = i == j && tB > 0 ? tA / tB : tA;
    const INT_PTR countB = target.GetPointCount();
    INT_PTR nodeA = tA <= 0 ? i : (paramA >= 1 ? NextNode(target, i + 1) : target.AppendNode(i, A, paramA));
    if (nodeA < 0)
        return false;
    // Points added for A push B back by as many places.
    nodeB += target.GetPointCount() - countB;
    (void)before;
    if (nodeA > nodeB)
        std::swap(nodeA, nodeB);

    if (!wrap) {
        // Nodes A and B go too, since the stroke brings its own.
        target.RemovePoints(nodeA, nodeB - nodeA + 1);
        target.InsertPoints(nodeA, stroke);
    } else {
        // The part from A up to B stays and the stroke follows it, so it must run from B back to
        // A. The tail is removed first, which keeps nodeA valid for the second removal.
        stroke.Reverse();
        target.RemovePoints(nodeB, target.GetPointCount() - nodeB);
        target.RemovePoints(0, nodeA);
        target.SetType(0, WORD(Q2DPR_ONCURVE | (target.GetType(0) & Q2DNK_MASK)));
        target.InsertPoints(target.GetPointCount(), stroke);
    }
    return true;
}

} // namespace StrokeJoin
