/*
 * Works out the geometry of an angular dimension: the arms' directions about the vertex, the
 * text's place in polar form and the arc with its gap or leader. GetArmAngles puts both arms on
 * one continuous scale, on which Measure, GetTextAnchor and SetOffsetPoint all rely. A dragged
 * text is kept as a radius plus either a share of the angle or an offset from one arm, so it
 * follows when the arms move. Route finds where the arc's circle meets the text box and chooses
 * between a cut arc, a whole arc and a whole arc with a leader.
 */
#include "model/objects/dimensions/DimensionRouterAngle.h"

#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/dimensions/DimensionMath.h"

#include "model/base/RadiansToAngle.h"
#include "model/units/Measure.h"

#include <Common/FF.h>
#include <Q2DOutline.h>
#include <Q2DStraightLine.h>

#include <cmath>
#include <utility>
#include <vector>

IMPLEMENT_SERIAL(CDimensionRouterAngle, CDimensionRouter, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr double kAngularTurn = 2 * M_PI;
constexpr int kAngularLastOldSchema = 11;
constexpr double kAngularOldDistanceScale = 50.0;

double PointDistance(const CPoint& a, const CPoint& b)
{
    return Q2DDblPoint(a).Distance(Q2DDblPoint(b));
}

// Adds one turn at most, which is enough for a difference of two angles less than a turn apart:
// -pi/2 becomes 3 pi/2.
double AngularRaisedWhenNegative(double a)
{
    return a < 0 ? a + kAngularTurn : a;
}

} // namespace

double AngleAbout(const CPoint& centre, const CPoint& point)
{
    // The line's angle grows clockwise on the page because y points down; taking it from a full
    // turn reverses that to match PolarPoint. A point straight to the right gives 2 pi, not 0.
    return kAngularTurn - Q2DStraightLine(Q2DDblPoint(centre), Q2DDblPoint(point)).GetAngle();
}

CObjectWa* CDimensionRouterAngle::CopyFrom(const CObjectWa* pOther)
{
    CDimensionRouter::CopyFrom(pOther);
    if (const auto* pRouter = dynamic_cast<const CDimensionRouterAngle*>(pOther)) {
        m_radius = pRouter->m_radius;
        m_position = pRouter->m_position;
        m_angleOffset = pRouter->m_angleOffset;
        m_side = pRouter->m_side;
        m_outside = pRouter->m_outside;
    }
    return this;
}

void CDimensionRouterAngle::GetNodeHandles(Q2DArrayPoint& points, CArray<int>* pIndices) const
{
    for (int i = 0; i < 3; ++i)
        points.Add(GetEnd(i));
    // All three ends come first, so the text is handle 3 here and not 1 as in the base class.
    points.Add(GetTextAnchor());
    if (pIndices != nullptr) {
        for (int i = 0; i < 3; ++i)
            pIndices->Add(i);
        pIndices->Add(-1);
    }
}

void CDimensionRouterAngle::GetArmAngles(double& first, double& second, bool& raised) const
{
    const CPoint vertex = GetEnd(2);
    first = AngleAbout(vertex, GetEnd(0));
    second = AngleAbout(vertex, GetEnd(1));
    // With the first arm at 2 pi and the second at pi/2, the second becomes 5 pi/2 and the span
    // pi/2. After this second is never below first, and arms in the same direction span 0.
    raised = second < first;
    if (raised)
        second += kAngularTurn;
}

double CDimensionRouterAngle::Measure() const
{
    double a0 = 0, a1 = 0;
    bool raised = false;
    GetArmAngles(a0, a1, raised);
    return RadiansToAngle(static_cast<float>(a1 - a0));
}

CPoint CDimensionRouterAngle::GetTextAnchor() const
{
    const CPoint vertex = GetEnd(2);
    double a0 = 0, a1 = 0;
    bool raised = false;
    GetArmAngles(a0, a1, raised);
    if (IsAutoText()) {
        // On the bisector, half way along the shorter arm.
        const double radius = std::min(PointDistance(vertex, GetEnd(0)), PointDistance(vertex, GetEnd(1))) / 2;
        return PolarPoint(vertex, a0 + (a1 - a0) / 2, radius);
    }
    // Inside, the stored share is applied to the present span: 0.25 of a right angle lies pi/8
    // past the first arm. Outside, the text keeps its angular distance from the arm it was dropped
    // beside.
    double angle = 0;
    if (m_outside == 0)
        angle = a0 + (a1 - a0) * m_position;
    else
        angle = m_side == 1 ? a0 - m_angleOffset : a1 - m_angleOffset;
    return PolarPoint(vertex, angle, m_radius);
}

void CDimensionRouterAngle::SetOffsetPoint(const CPoint& point)
{
    const CPoint vertex = GetEnd(2);
    double a0 = 0, a1 = 0;
    bool raised = false;
    GetArmAngles(a0, a1, raised);
    double ap = AngleAbout(vertex, point);
    // Brings the point onto the raised scale. With arms at 2 pi and 5 pi/2, a point at pi/4
    // becomes 9 pi/4 and gets position 0.5. A raised span therefore never reaches the side 1
    // branch.
    if (raised && ap < a0)
        ap += kAngularTurn;
    if (a0 <= ap && ap <= a1) {
        m_outside = 0;
        // Arms in the same direction span nothing, so the middle is stored rather than dividing by
        // zero.
        m_position = a1 == a0 ? 0.5 : (ap - a0) / (a1 - a0);
    } else if (ap < a0) {
        m_outside = 1;
        m_side = 1;
        m_angleOffset = a0 - ap;
    } else {
        m_outside = 1;
        m_side = 2;
        // Negative on this side, as GetTextAnchor subtracts the offset for both: an arm at pi/2
        // and a point at pi store -pi/2, which leads back to pi.
        m_angleOffset = a1 - ap;
    }
    m_radius = PointDistance(vertex, point);
}

void CDimensionRouterAngle::AppendArcPoints(Q2DArrayPoint& points, double radius, double start, double end,
                                            const CPoint& centre, bool counterClockwise)
{
    // A zero radius collapses the arc to its centre, so one point is enough.
    if (radius == 0) {
        points.Add(centre);
        return;
    }
    if (std::isfinite(start) && std::isfinite(end)) {
        if (counterClockwise && end < start)
            end += kAngularTurn;
        if (!counterClockwise && start < end)
            start += kAngularTurn;
        constexpr double step = M_PI * 0.02;
        // Counted steps, so angles far from the arc's size cannot loop long.
        const int steps = static_cast<int>(std::min(std::fabs(end - start) / step + 1, 1000.0));
        for (int i = 0; i < steps; ++i) {
            const double a = counterClockwise ? start + i * step : start - i * step;
            // Stops while still more than a step short, leaving the exact end to be added once
            // after the loop. An arc of 10 degrees gets points at 0, 3.6 and 10; one of a single
            // step or less gets just its end.
            if (counterClockwise ? !(a < end - step) : !(a > end + step))
                break;
            points.Add(PolarPoint(centre, a, radius));
        }
    }
    points.Add(PolarPoint(centre, end, radius));
}

void CDimensionRouterAngle::Route(Q2DOutline& outline, bool rebuildGraph)
{
    const CPoint p0 = GetEnd(0);
    const CPoint p1 = GetEnd(1);
    const CPoint v = GetEnd(2);
    // All ends at the origin, which is also what GetEnd gives without a connector, leave the
    // outline untouched.
    if (p0 == CPoint(0, 0) && p1 == CPoint(0, 0) && v == CPoint(0, 0))
        return;
    const CPoint anchor = GetTextAnchor();
    const CRect t = TextRectAbout(GetTextBox(), anchor);
    Q2DArrayPoint arm0, arm1, c, d;
    arm0.Add(v);
    arm0.Add(p0);
    arm1.Add(v);
    arm1.Add(p1);

    double a0 = AngleAbout(v, p0);
    double a1 = AngleAbout(v, p1);
    double aa = AngleAbout(v, anchor);
    for (double* pAngle : { &a0, &a1, &aa })
        if (*pAngle > kAngularTurn)
            *pAngle -= kAngularTurn;
    const bool raised = a1 < a0;
    if (raised) {
        a1 += kAngularTurn;
        // The text's angle must be on the same scale as the raised second arm, or the comparisons
        // below would place it a turn away.
        if (aa < a0)
            aa += kAngularTurn;
    }
    const double r = std::floor(PointDistance(v, anchor) + 0.5);

    // Where the arc's circle crosses the text box's edges.
    std::vector<double> crossings;
    if (r != 0) {
        auto across = [&](double offset, bool horizontalEdge) {
            // On a horizontal edge the offset is r times the sine, on a vertical one r times the
            // cosine, and each has two solutions. With r 50000 and an edge 30000 above the vertex
            // the ratio is 0.6, so the circle meets it 40000 to either side; a crossing counts
            // only within the box's extent.
            const double ratio = offset / r;
            if (ratio < -1 || ratio > 1)
                return;
            const double a = horizontalEdge ? std::asin(ratio) : std::acos(ratio);
            for (double angle : { a, horizontalEdge ? M_PI - a : kAngularTurn - a }) {
                if (horizontalEdge) {
                    const double x = v.x + r * std::cos(angle);
                    if (x >= t.left && x <= t.right)
                        crossings.push_back(angle);
                } else {
                    const double y = v.y - r * std::sin(angle);
                    if (y >= t.top && y <= t.bottom)
                        crossings.push_back(angle);
                }
            }
        };
        across(static_cast<double>(v.y) - t.top, true);
        across(static_cast<double>(v.y) - t.bottom, true);
        across(static_cast<double>(t.right) - v.x, false);
        across(static_cast<double>(t.left) - v.x, false);
    }
    // Unless the circle crosses the box exactly twice, the gap stays empty at the text's own
    // angle. k1 and k2 keep the crossings without the later shifts by a turn and serve as the
    // leader's ends.
    double c1 = aa, c2 = aa, k1 = aa, k2 = aa;
    if (crossings.size() == 2) {
        c1 = AngularRaisedWhenNegative(crossings[0]);
        c2 = AngularRaisedWhenNegative(crossings[1]);
        k1 = c1;
        k2 = c2;
        if (raised) {
            if (c1 < a0)
                c1 += kAngularTurn;
            if (c2 < a0)
                c2 += kAngularTurn;
        }
        // Makes the two crossings enclose the text's angle. With crossings 0.3 and 6.1 and the
        // text at 6.2, the first becomes about 6.58 and the gap runs from 6.1 to 6.58. Which
        // crossing is shifted depends on the order of the across calls above.
        if (c1 < aa && c2 < aa)
            c1 += kAngularTurn;
        else if (c1 > aa && c2 > aa)
            c2 -= kAngularTurn;
        if (c1 > c2) {
            std::swap(c1, c2);
            std::swap(k1, k2);
        }
    }

    // An arm that stops short of the arc is drawn on to it.
    auto extend = [&](Q2DArrayPoint& arm, const CPoint& end, double angle) {
        if (PointDistance(v, end) < r)
            arm.Add(PolarPoint(v, angle, r));
    };
    // With arms at 0.5 and 2.0, a gap from 1.0 to 1.4 cuts the arc in two, one from 0.3 to 0.7
    // runs over an arm and leaves it whole, and one from 2.2 to 2.6 lies outside and gets a
    // leader.
    if (!(c2 <= a0 || c1 >= a1)) {
        if (c1 <= a0 || c2 >= a1) {
            AppendArcPoints(c, r, a0, a1, v, true);
        } else {
            AppendArcPoints(c, r, a0, c1, v, true);
            AppendArcPoints(d, r, c2, a1, v, true);
        }
        extend(arm0, p0, a0);
        extend(arm1, p1, a1);
    } else {
        // Outside the angle: a leader arc from the nearer arm to the text's
        // near edge, the shorter way round.
        const double d0 = AngularRaisedWhenNegative(a0 - aa);
        const double d1 = AngularRaisedWhenNegative(aa - a1);
        if (d0 < d1) {
            const double e0 = AngularRaisedWhenNegative(a0 - k2);
            const double e1 = AngularRaisedWhenNegative(k2 - a0);
            AppendArcPoints(arm0, r, a0, k2, v, !(e0 < e1));
            extend(arm1, p1, a1);
        } else {
            const double e0 = AngularRaisedWhenNegative(a1 - k1);
            const double e1 = AngularRaisedWhenNegative(k1 - a1);
            AppendArcPoints(arm1, r, a1, k1, v, !(e0 <= e1));
            extend(arm0, p0, a0);
        }
        AppendArcPoints(c, r, a0, a1, v, true);
    }
    DimensionMath::AddPolyline(outline, arm0);
    DimensionMath::AddPolyline(outline, arm1);
    DimensionMath::AddPolyline(outline, c);
    if (!d.IsEmpty())
        DimensionMath::AddPolyline(outline, d);
    // Unlike in LayoutLinear, asking for the text box does not close the gap in the arc.
    if (rebuildGraph)
        outline.AddRect(t);
}

void CDimensionRouterAngle::SerializeData(CArchive& ar, int schema)
{
    // The base version is not called, so the base class's anchor is not stored for this router.
    SerializeDistance(ar, m_radius);
    SerializeDistance(ar, m_position);
    SerializeDistance(ar, m_angleOffset);
    QCFF::SerializeAsWord(ar, m_outside);
    QCFF::SerializeAsDWord(ar, m_side);
    if (!ar.IsLoading())
        return;
    m_outside = m_outside != 0 ? 1 : 0;
    // Only the radius is a length; the position is a share and the offset an angle, so neither is
    // scaled. A stored 200 becomes 10000.
    if (schema <= kAngularLastOldSchema)
        m_radius *= kAngularOldDistanceScale;
}

void CDimensionRouterAngle::GetUnitChoices(CArray<int>& units) const
{
    units.Add(kUnitDegrees);
    units.Add(kUnitRadians);
    units.Add(kUnitGradians);
}
