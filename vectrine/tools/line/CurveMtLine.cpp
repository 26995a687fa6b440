/*
 * Extends and closes curves with straight segments, turning cubic control points that meet a line
 * sharp unless they are smart.
 */
#include "tools/line/CurveMtLine.h"

void CCurveMtLine::AddSegment(const CPoint&, const CPoint& current, Q2DCurve& curve) const
{
    const INT_PTR n = curve.GetPointCount();
    // The node the line leaves becomes a corner unless its handle is smart.
    if (LastIsCubic(curve) && curve.GetPointMoveType(n - 2) != Q2DNK_SMART)
        SetKind(curve, n - 2, Q2DNK_SHARP);
    curve.AddLine(current);
}

void CCurveMtLine::FixClosing(INT_PTR last, Q2DCurve& curve) const
{
    if (last <= 0 || last >= curve.GetPointCount())
        return;
    const CPoint to = IsClosingPoint() ? curve.GetPoint(0) : m_ptCurrent;
    // Measured before the last node is overwritten: from (10,10) to (13,14) gives (3,4), and the
    // arriving control point later moves by that, keeping its place relative to the node.
    const CSize offset = to - curve.GetPoint(last);
    curve.GetPoints()[0] = to;
    curve.GetPoints()[last] = to;
    if (FirstIsCubic(curve) && curve.GetPointMoveType(1) != Q2DNK_SMART)
        SetKind(curve, 1, Q2DNK_SHARP);
    if (LastIsCubic(curve) && curve.GetPointMoveType(last - 1) != Q2DNK_SMART) {
        SetKind(curve, last - 1, Q2DNK_SHARP);
        curve.GetPoints()[last - 1] += offset;
    }
}
