// Fitting drawn strokes: the smoothness (0 to 100) sets the fit's
// tolerance as a share of the points' extent, finer below 50 and growing
// faster above.
#pragma once

#include <Q2DArrayPoint.h>
#include <Q2DCurve.h>

namespace CurveFitting {

// The tolerance, in the points' units, for the smoothness and the diagonal
// of the points' bounds.
double ToleranceFor(int smoothness, double diagonal);
// Replaces the curve with Bezier segments fitted to the points.
void FitCurveToPoints(Q2DCurve& curve, const Q2DArrayPoint& points, bool closed, bool corners, int smoothness,
                      int maxSegmentLength);
// A new curve fitted to the points (the caller owns it).
Q2DCurve* NewFittedCurve(const Q2DArrayPoint& points, bool closed, bool corners, int smoothness, int maxSegmentLength);

} // namespace CurveFitting
