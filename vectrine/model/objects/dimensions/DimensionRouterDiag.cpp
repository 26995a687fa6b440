/*
 * Routes a dimension parallel to the line between its two ends. Route turns that line onto the x
 * direction, lets LayoutLinear draw in that frame and keeps the text's angle, which
 * AddExtraOutline uses later, so a route has to come first. SetOffsetPoint splits a dragged
 * position into a distance from the line and a place along it, and GetTextAnchor puts the two
 * together again for the present ends.
 */
#include "model/objects/dimensions/DimensionRouterDiag.h"

#include "model/objects/DoRect.h"
#include "model/objects/dimensions/DimensionMath.h"

#include "model/base/RadiansToAngle.h"

#include <Common/FF.h>
#include <Q2DLtGeneral.h>
#include <Q2DLtRotate.h>
#include <Q2DLtTranslate.h>
#include <Q2DOutline.h>
#include <Q2DStraightLine.h>

#include <cmath>

IMPLEMENT_SERIAL(CDimensionRouterDiag, CDimensionRouter, VERSIONABLE_SCHEMA | 10)

namespace {
constexpr int kSlantedLastOldSchema = 11;
constexpr double kSlantedOldDistanceScale = 50.0;
} // namespace

CObjectWa* CDimensionRouterDiag::CopyFrom(const CObjectWa* pOther)
{
    CDimensionRouter::CopyFrom(pOther);
    if (const auto* pRouter = dynamic_cast<const CDimensionRouterDiag*>(pOther)) {
        m_offset = pRouter->m_offset;
        m_position = pRouter->m_position;
        m_outside = pRouter->m_outside;
        m_side = pRouter->m_side;
        m_textAngle = pRouter->m_textAngle;
    }
    return this;
}

void CDimensionRouterDiag::Route(Q2DOutline& outline, bool rebuildGraph)
{
    const CPoint p0 = GetEnd(0);
    const CPoint p1 = GetEnd(1);
    const double dx = static_cast<double>(p1.x) - p0.x;
    const double dy = static_cast<double>(p1.y) - p0.y;
    // Ends 10000 apart in both x and y give c 4500. The angle starts as 31500, drops to 13500 and
    // is raised to 31500 again, so the text leans at most a quarter turn either way.
    const int c = dx == 0 && dy == 0 ? 0 : RadiansToAngle(std::atan2(dy, dx));
    // Parallel to the line, and turned half round rather than upside down.
    int angle = c == 0 ? 0 : 36000 - c;
    if (angle > 18000)
        angle -= 18000;
    if (angle > 9000)
        angle += 18000;
    if (angle == 36000)
        angle = 0;
    m_textAngle = static_cast<unsigned short>(angle);
    // Turns the line from end 0 to end 1 onto the x direction.
    Q2DLtGeneral frame;
    // Moving end 0 to the origin and back makes it the fixed point of the rotation.
    frame += Q2DLtTranslate(-static_cast<double>(p0.x), -static_cast<double>(p0.y));
    frame += Q2DLtRotate(c);
    frame += Q2DLtTranslate(static_cast<double>(p0.x), static_cast<double>(p0.y));
    LayoutLinear(outline, rebuildGraph, &frame);
}

void CDimensionRouterDiag::AddExtraOutline(Q2DOutline& outline)
{
    const CPoint a = GetTextAnchor();
    Q2DArrayPoint corners;
    // In 64 bits: an anchor near the edge of the coordinate range stays in it.
    const long long x = a.x, y = a.y;
    corners.Add(DoRect::Clamp(x - 20000), DoRect::Clamp(y - 10000));
    corners.Add(DoRect::Clamp(x + 20001), DoRect::Clamp(y - 10000));
    corners.Add(DoRect::Clamp(x + 20001), DoRect::Clamp(y + 10001));
    corners.Add(DoRect::Clamp(x - 20000), DoRect::Clamp(y + 10001));
    Q2DOutline box;
    box.Add(new Q2DPolyPolygon(corners), TRUE);
    const CPoint centre(DoRect::Clamp((2 * x + 1) / 2), DoRect::Clamp((2 * y + 1) / 2));
    Q2DLtGeneral(centre, Q2DLtRotate(static_cast<int>(m_textAngle))).ApplyTo(box);
    outline.Append(box);
}

CPoint CDimensionRouterDiag::GetTextAnchor() const
{
    if (IsAutoText())
        return GetEndsCentre();
    const CPoint e0 = GetEnd(0);
    const CPoint e1 = GetEnd(1);
    // Ends that coincide define no direction, so the text sits on them.
    if (e0 == e1)
        return e0;
    const Q2DStraightLine line { Q2DDblPoint(e0), Q2DDblPoint(e1) };
    Q2DDblPoint foot;
    if (m_outside == 0) {
        foot = line.GetParametricPoint(m_position);
    } else {
        const double beta = 2 * M_PI - line.GetAngle();
        // For ends at x 0 and 100000 on a level line, a stored 8000 gives x -8000 on side 1 and
        // 108000 on side 2.
        foot = m_side == 1 ? Q2DDblPoint(PolarPoint(e0, beta + M_PI, m_position))
                           : Q2DDblPoint(PolarPoint(e1, beta, m_position));
    }
    // Keep the text clear of the extension lines, along the line: inward
    // when it fits between them, outward when it does not. (Stepping along
    // the line's direction also serves a vertical line whichever way it runs.)
    double width = 0, half = 0;
    GetClearance(width, half);
    const double length = line.GetLength();
    const double theta = line.GetAngle();
    const Q2DDblPoint direction(std::cos(theta), std::sin(theta));
    Q2DDblPoint q = foot;
    // With a clearance of 6000, a foot at 2000 on a long line moves to 6000. On a line only 10000
    // long it goes outward, and a foot at 5000 is near both ends: the second test wins and puts it
    // at 16000. The stored position is not altered.
    if (foot.Distance(Q2DDblPoint(e0)) < half)
        q = Q2DDblPoint(e0) + direction * (length > width ? half : -half);
    if (foot.Distance(Q2DDblPoint(e1)) < half)
        q = Q2DDblPoint(e1) + direction * (length > width ? -half : half);
    const Q2DDblPoint anchor = line.GetPointAtDistance(q, m_offset);
    return DimensionMath::Point(anchor.x, anchor.y);
}

void CDimensionRouterDiag::SetOffsetPoint(const CPoint& point)
{
    const CPoint e0 = GetEnd(0);
    const CPoint e1 = GetEnd(1);
    if (e0 == e1)
        return;
    const Q2DStraightLine line { Q2DDblPoint(e0), Q2DDblPoint(e1) };
    Q2DDblPoint foot;
    m_offset = line.GetDistanceAtPoint(Q2DDblPoint(point), &foot);
    const double t = line.GetParametricValue(foot);
    if (t >= 0 && t <= 1) {
        m_outside = 0;
        m_position = t;
    } else if (t < 0) {
        m_outside = 1;
        m_side = 1;
        m_position = foot.Distance(Q2DDblPoint(e0));
    } else {
        m_outside = 1;
        m_side = 2;
        m_position = foot.Distance(Q2DDblPoint(e1));
    }
}

void CDimensionRouterDiag::SerializeData(CArchive& ar, int schema)
{
    SerializeDistance(ar, m_offset);
    SerializeDistance(ar, m_position);
    // Schema 10 has no side data, so its position is read as a share of the line.
    if (schema > 10) {
        QCFF::Serialize(ar, m_outside);
        QCFF::Serialize(ar, m_side);
    } else if (ar.IsLoading()) {
        m_outside = 0;
    }
    if (!ar.IsLoading())
        return;
    m_outside = m_outside != 0 ? 1 : 0;
    if (schema <= kSlantedLastOldSchema) {
        m_offset *= kSlantedOldDistanceScale;
        // The position is scaled only when it is a distance; a share of the line has no unit.
        if (m_outside != 0)
            m_position *= kSlantedOldDistanceScale;
    }
}
