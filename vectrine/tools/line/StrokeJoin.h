// Splicing a drawn stroke into a curve: the stroke whose two ends lie on the
// curve replaces the stretch of the curve between them.
#pragma once

#include <Q2DCurve.h>

namespace StrokeJoin {

// Cuts an open stroke so that it starts at a and ends at b, both points on
// (or within reach of) it: a node is inserted at each and the points beyond
// are dropped with their types. A closed stroke is left alone.
void TrimStroke(Q2DCurve& stroke, const CPoint& a, const CPoint& b, int tolerance);

// Replaces the stretch of the target between the points nearest the
// stroke's ends by the stroke (reversed when it runs against the target).
// On a closed target a stroke whose ends lie more than half the curve apart
// replaces the stretch through the curve's start. False (nothing changed)
// when either end of the stroke is not within tolerance of the target.
bool JoinStroke(Q2DCurve& target, Q2DCurve stroke, int tolerance);

} // namespace StrokeJoin
