/*
 * Evaluates a cubic Bezier curve from its four control points, which SetPoints stores and GetPoint
 * blends.
 */
#include "Q2DParametricBezier.h"

void Q2DParametricBezier::SetPoints(const Q2DDblPoint &p0, const Q2DDblPoint &p1, const Q2DDblPoint &p2,
                                    const Q2DDblPoint &p3)
{
    m_p[0] = p0;
    m_p[1] = p1;
    m_p[2] = p2;
    m_p[3] = p3;
}

Q2DDblPoint Q2DParametricBezier::GetPoint(double t) const
{
    const double u = 1 - t;
    // Bernstein weights, which sum to 1: t = 0.5 gives 1/8, 3/8, 3/8, 1/8, and t = 0 gives p0.
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return { a * m_p[0].x + b * m_p[1].x + c * m_p[2].x + d * m_p[3].x,
             a * m_p[0].y + b * m_p[1].y + c * m_p[2].y + d * m_p[3].y };
}
