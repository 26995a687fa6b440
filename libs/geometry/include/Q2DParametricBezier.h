// Q2DParametricBezier: one cubic Bezier segment (start, two control points,
// end) evaluated by its parameter, 0 at the start and 1 at the end.
#pragma once

#include "Q2DDblPoint.h"

class Q2DParametricBezier {
public:
    Q2DParametricBezier() = default;
    Q2DParametricBezier(const Q2DDblPoint &p0, const Q2DDblPoint &p1, const Q2DDblPoint &p2, const Q2DDblPoint &p3)
        : m_p { p0, p1, p2, p3 }
    {
    }
    virtual ~Q2DParametricBezier() = default;

    void SetPoints(const Q2DDblPoint &p0, const Q2DDblPoint &p1, const Q2DDblPoint &p2, const Q2DDblPoint &p3);
    // 0: start, 1 and 2: control points, 3: end.
    const Q2DDblPoint &GetControlPoint(int index) const { return m_p[index & 3]; }

    // The point at t (t is not clamped).
    Q2DDblPoint GetPoint(double t) const;

private:
    Q2DDblPoint m_p[4];
};
