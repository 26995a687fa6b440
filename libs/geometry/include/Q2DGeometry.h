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
    // The distance between two points, rounded to the nearest whole unit.
    static int IDist(const POINT &a, const POINT &b);
    // The distance from a point to the segment a-b.
    static double DistanceToSegment(const POINT &pt, const POINT &a, const POINT &b);
    // Each ring with points added along its edges, evenly, so that no piece
    // is longer than spacing millimetres (longer on rings whose length would
    // need more than 65536 points). The given points all stay.
    static void ExpandLines(const Q2DPolyPolygon &src, Q2DPolyPolygon &dst, double spacing);
    // The direction from 'from' to 'to' in radians, anticlockwise on the page
    // (y grows downward): 0 to the right, pi/2 up; 0 for equal points.
    static double CalcAngle(const POINT &to, const POINT &from);
    // Replaces the curve with a smooth curve through count points of pts from
    // first (count -1: to the end): a cubic between each pair of points whose
    // tangents follow the neighbouring points, scaled by tension (per mille,
    // 1000 the classic interpolating spline, 0 straight lines). Nodes get the
    // smooth kind when smooth is set; closed joins the end to the start.
    static void FitCurve(Q2DCurve &curve, const Q2DArrayPoint &pts, int first, int tension, BOOL smooth,
                         BOOL closed, int count);
    // Drops every point within tolerance of the point kept before it; the
    // last point always stays (it replaces a kept point too near it).
    static void Clean(Q2DArrayPoint &pts, double tolerance);
    // Replaces the curve with cubic segments that follow the points within
    // tolerance (document units). Each segment spans at most maxLength
    // units of the points' path (0: no limit). With corners, points where
    // the path turns sharply become sharp nodes; other joins are smooth.
    // A closed fit joins the end to the start smoothly and closes the curve.
    static void FitCurve(Q2DCurve &curve, const Q2DArrayPoint &pts, BOOL closed, BOOL corners, double tolerance,
                         int maxLength);
};
