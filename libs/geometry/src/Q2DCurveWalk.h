// Reading a curve's points as segments, shared by flattening and bounds.
#pragma once
#include "Q2DCurve.h"

namespace Q2DDetail {

// Calls line(i, j) for a straight segment from point i to point j and
// cubic(i, c1, c2, j) for a cubic, for every segment in order, and a closing
// line back to point 0 when the curve is closed and does not end there. Any
// sequence of types is read safely: a leaving control point without two
// points after it counts as a straight segment's end.
template <class Line, class Cubic>
void WalkSegments(const CPoint *p, const WORD *t, INT_PTR n, BOOL closed, Line &&line, Cubic &&cubic)
{
    if (n <= 0) return;
    INT_PTR i = 0;
    INT_PTR j = 1;
    while (j < n) {
        if ((t[j] & Q2DPR_MASK) == Q2DPR_LEAVE && j + 2 < n) {
            cubic(i, j, j + 1, j + 2);
            i = j + 2;
            j += 3;
        } else {
            line(i, j);
            i = j;
            j += 1;
        }
    }
    if (closed && n > 1 && p[n - 1] != p[0]) line(n - 1, 0);
}

}  // namespace Q2DDetail
