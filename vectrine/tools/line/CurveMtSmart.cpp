/*
 * Appends smart cubic segments and closes a curve by bringing both end nodes to one point, marking
 * the ends smart when both end segments are cubic.
 */
#include "tools/line/CurveMtSmart.h"

void CCurveMtSmart::AddSegment(const CPoint& press, const CPoint& current, Q2DCurve& curve) const
{
    const INT_PTR n = curve.GetPointCount();
    if (n == 0)
        return;
    CPoint leaving = press;
    int kind = Q2DNK_SMART;
    // Without a preceding cubic there is no handle to continue, so the press point serves as the
    // leaving control point.
    if (LastIsCubic(curve)) {
        leaving = LeavingHandleOfEnd(curve, kind);
        if (kind == 0)
            kind = Q2DNK_SMART;
    }
    curve.AddCubic(leaving, current, current, kind, Q2DNK_SMART, TRUE);
}

void CCurveMtSmart::FixClosing(INT_PTR last, Q2DCurve& curve) const
{
    if (last <= 0 || last >= curve.GetPointCount())
        return;
    const CPoint to = IsClosingPoint() ? curve.GetPoint(0) : m_ptCurrent;
    curve.GetPoints()[0] = to;
    curve.GetPoints()[last] = to;
    if (FirstIsCubic(curve) && LastIsCubic(curve)) {
        SetKind(curve, 1, Q2DNK_SMART);
        SetKind(curve, last - 1, Q2DNK_SMART);
        SetKind(curve, 0, Q2DNK_SMART);
        SetKind(curve, last, Q2DNK_SMART);
    }
}
