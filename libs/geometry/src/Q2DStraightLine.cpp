/*
 * Measures against the line through two points: its angle, positions along it and signed distances
 * from it. A position is a parameter that is 0 at m_p0 and 1 at m_p1 and is not limited to that
 * range. Coincident points give no direction, so the methods that divide by the length test for
 * that first.
 */
#include "Q2DStraightLine.h"

#include <cmath>

double Q2DStraightLine::GetAngle() const noexcept
{
    if (IsDegenerate())
        return 0;
    double a = std::atan2(m_p1.y - m_p0.y, m_p1.x - m_p0.x);
    if (a < 0)
        a += 2 * M_PI;
    // A tiny negative angle plus 2 pi can round to 2 pi itself, which must read as 0.
    return a >= 2 * M_PI ? 0 : a;
}

Q2DDblPoint Q2DStraightLine::GetParametricPoint(double t) const noexcept
{
    return { m_p0.x + t * (m_p1.x - m_p0.x), m_p0.y + t * (m_p1.y - m_p0.y) };
}

double Q2DStraightLine::GetParametricValue(const Q2DDblPoint &p) const noexcept
{
    const double dx = m_p1.x - m_p0.x;
    const double dy = m_p1.y - m_p0.y;
    const double squared = dx * dx + dy * dy;
    if (squared == 0)
        return 0;
    return ((p.x - m_p0.x) * dx + (p.y - m_p0.y) * dy) / squared;
}

double Q2DStraightLine::GetDistanceAtPoint(const Q2DDblPoint &p, Q2DDblPoint *pFoot) const noexcept
{
    const double length = GetLength();
    if (length == 0) {
        if (pFoot != nullptr)
            *pFoot = m_p0;
        return p.Distance(m_p0);
    }
    const double dx = (m_p1.x - m_p0.x) / length;
    const double dy = (m_p1.y - m_p0.y) / length;
    if (pFoot != nullptr)
        *pFoot = GetParametricPoint(GetParametricValue(p));
    // For a line from (0, 0) to (10, 0) the point (3, 4) gives 1 * 4 - 0 * 3 = 4;
    // GetPointAtDistance uses the same sign.
    return dx * (p.y - m_p0.y) - dy * (p.x - m_p0.x);
}

Q2DDblPoint Q2DStraightLine::GetPointAtDistance(const Q2DDblPoint &p, double distance) const noexcept
{
    const double length = GetLength();
    if (length == 0)
        return p;
    const double nx = -(m_p1.y - m_p0.y) / length;
    const double ny = (m_p1.x - m_p0.x) / length;
    return { p.x + nx * distance, p.y + ny * distance };
}

bool Q2DStraightLine::EvaluateY(double x, double &y) const noexcept
{
    const double dx = m_p1.x - m_p0.x;
    // A vertical line has no single y for an x, so y is left unchanged.
    if (dx == 0)
        return false;
    y = m_p0.y + (x - m_p0.x) * (m_p1.y - m_p0.y) / dx;
    return true;
}
