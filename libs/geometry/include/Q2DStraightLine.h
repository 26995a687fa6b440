// Q2DStraightLine: the line through two points, as an infinite line and as
// the segment between them. Parameters run from 0 at the first point to 1 at
// the second; signed distances are positive on the side a quarter turn
// clockwise on the page from the direction (below a line running right).
#pragma once
#include "Q2DDblPoint.h"

class Q2DStraightLine {
public:
    Q2DStraightLine(const Q2DDblPoint &p0, const Q2DDblPoint &p1) noexcept : m_p0(p0), m_p1(p1) {}

    const Q2DDblPoint &GetStart() const noexcept { return m_p0; }
    const Q2DDblPoint &GetEnd() const noexcept { return m_p1; }
    double GetLength() const noexcept { return m_p0.Distance(m_p1); }
    bool IsDegenerate() const noexcept { return m_p0 == m_p1; }

    // The direction from the first point to the second in radians, 0 up to
    // (not including) 2 pi, counted as atan2 of the page coordinates (so it
    // turns clockwise on the page); 0 for a degenerate line.
    double GetAngle() const noexcept;
    Q2DDblPoint GetParametricPoint(double t) const noexcept;
    // The parameter of the point's foot on the line; 0 for a degenerate line.
    double GetParametricValue(const Q2DDblPoint &p) const noexcept;
    // The signed distance of the point from the line; foot receives the foot
    // point. A degenerate line gives the distance from its point.
    double GetDistanceAtPoint(const Q2DDblPoint &p, Q2DDblPoint *pFoot = nullptr) const noexcept;
    // The point at the signed distance from the line, measured from p
    // across the line's direction.
    Q2DDblPoint GetPointAtDistance(const Q2DDblPoint &p, double distance) const noexcept;
    // The line's y at x; false for a vertical (or degenerate) line.
    bool EvaluateY(double x, double &y) const noexcept;

private:
    Q2DDblPoint m_p0;
    Q2DDblPoint m_p1;
};
