/*
 * Measures how far a fitted segment strays from the samples it stands for.
 */
#include "model/tables/brushes/ParametricBezier.h"

#include <Q2DGeometry.h>

#include <algorithm>

int ParametricBezier::MaxDeviation(const CArray<CPoint>& points, const CArray<double>& parameters, int& index) const
{
    int most = 0;
    index = 0;
    const INT_PTR count = std::min(parameters.GetSize(), points.GetSize());
    const double span = m_t1 - m_t0;
    for (INT_PTR i = 0; i < count; ++i) {
        // With t0 = 2 and t1 = 4, the sample at 3 is compared with the curve at u = 0.5.
        const double t = parameters[i];
        if (t < m_t0)
            continue;
        // The parameters rise, so no later sample can lie in the stretch.
        if (t > m_t1)
            break;
        // A stretch of no length stands for its start.
        const double u = span > 0 ? (t - m_t0) / span : 0;
        const int d = Q2DGeometry::IDist(points[i], GetPoint(u).ToPoint());
        if (d > most) {
            most = d;
            index = static_cast<int>(i);
        }
    }
    return most;
}
