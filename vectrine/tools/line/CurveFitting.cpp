/*
 * Fits curves to drawn points with a tolerance that scales with the stroke, so one smoothness
 * setting suits small and large strokes alike.
 */
#include "tools/line/CurveFitting.h"

#include <Q2DGeometry.h>

#include <cmath>

namespace CurveFitting {

double ToleranceFor(int smoothness, double diagonal)
{
    const double s = smoothness;
    // The two slopes meet at 50, where both give 0.01. Smoothness 25 gives 0.005 and 100 gives
    // 0.1, so a diagonal of 2000 allows 10 and 200 units.
    const double share = s < 50 ? 0.0002 * s : 0.01 + 0.0018 * (s - 50);
    return share * diagonal;
}

void FitCurveToPoints(Q2DCurve& curve, const Q2DArrayPoint& points, bool closed, bool corners, int smoothness,
                      int maxSegmentLength)
{
    const CRect box = points.GetBBox();
    const double diagonal = std::hypot(double(box.Width()), double(box.Height()));
    Q2DGeometry::FitCurve(curve, points, closed, corners, ToleranceFor(smoothness, diagonal), maxSegmentLength);
}

Q2DCurve* NewFittedCurve(const Q2DArrayPoint& points, bool closed, bool corners, int smoothness, int maxSegmentLength)
{
    auto* pCurve = new Q2DCurve;
    FitCurveToPoints(*pCurve, points, closed, corners, smoothness, maxSegmentLength);
    return pCurve;
}

} // namespace CurveFitting
