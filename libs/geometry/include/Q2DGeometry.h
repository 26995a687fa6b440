// Q2DGeometry: point tests against polygons, as drawing objects hit-test
// their outlines (document units).
#pragma once

#include <atltypes.h>

#include "Q2DForward.h"

class Q2DGeometry {
public:
    // Inside any ring of the poly-polygon by the even-odd rule, each ring
    // taken as closed; a point on an edge or a vertex counts as inside.
    static BOOL IsPointInRegion(const POINT &pt, const Q2DPolyPolygon &polys);
    // Within distance (inclusive) of any edge of the rings; the rings are
    // closed (their last point joined to their first) when asked.
    static BOOL IsPointNearRegion(const POINT &pt, const Q2DPolyPolygon &polys, double distance, BOOL bClosed);
    // The distance from a point to the segment a-b.
    static double DistanceToSegment(const POINT &pt, const POINT &a, const POINT &b);
    // Each ring with points added along its edges, evenly, so that no piece
    // is longer than spacing millimetres (longer on rings whose length would
    // need more than 65536 points). The given points all stay.
    static void ExpandLines(const Q2DPolyPolygon &src, Q2DPolyPolygon &dst, double spacing);
};
