// Q2DShapeMan: polygon helpers of the geometry library that work in double
// precision (device pixels, projected outlines).
#pragma once

#include "Q2DDblPoint.h"
#include "Q2DDblQuad.h"
#include "Q2DDblRect.h"
#include "Q2DLtPlanar.h"
#include "Q2DPolyCurve.h"
#include "Q2DPolyPolygon.h"

#include <functional>
#include <vector>

class Q2DShapeMan {
public:
    // The part of a polygon (taken as closed) inside a rectangle, by clipping
    // against each edge in turn (Sutherland-Hodgman). Empty when nothing is
    // inside.
    static void SutherlandHodgmanClip(const std::vector<Q2DDblPoint> &polygon, const Q2DDblRect &clip,
                                      std::vector<Q2DDblPoint> &result);
    // The projective mapping that takes the rectangle's corners (left, top),
    // (right, top), (right, bottom), (left, bottom) onto the quadrilateral's
    // vertices in that order. False (identity) for an empty rectangle or a
    // quadrilateral three of whose vertices lie on a line.
    static BOOL InferRectToQuad(const Q2DDblRect &rect, const Q2DDblQuad &quad, Q2DLtPlanar &mapping);

    // Polygon services (Q2DShapeManPolygon.cpp). Rings are read with the
    // even-odd rule, as filled outlines are drawn.
    //
    // Operation codes of GpcPolygonClip.
    enum { ClipDifference = 0, ClipIntersection = 1, ClipXor = 2, ClipUnion = 3 };
    // result = subject op clip: outer rings run clockwise on the page and
    // holes the other way. FALSE (result emptied) for an unknown code or when
    // the clipper fails.
    static BOOL GpcPolygonClip(const Q2DPolyPolygon &subject, const Q2DPolyPolygon &clip, Q2DPolyPolygon &result,
                               int op);
    // The same area without rings that cross or overlap each other. Read
    // with the even-odd rule, or with FillClockwise only where the rings
    // wind clockwise on the page more often than the other way: an offset
    // ring that turned inside out then encloses nothing.
    enum { FillEvenOdd = 0, FillClockwise = 1 };
    static BOOL RemoveSelfOverlap(const Q2DPolyPolygon &polys, Q2DPolyPolygon &result, int fill = FillEvenOdd);
    // For each ring: whether it runs clockwise on the page (y down), its
    // signed area (positive when clockwise) and how many other rings
    // enclose it (0 for an outer ring, 1 for a hole in it, ...).
    struct RingInfo {
        BOOL clockwise;
        double area;
        int depth;
    };
    static void GetRingInfo(const Q2DPolyPolygon &polys, std::vector<RingInfo> &info);
    // Drops points within tolerance of the point kept before them and,
    // when tolerance is not negative, middle points that lie within
    // tolerance of the line through their neighbours. A ring (closed) also
    // loses a last point equal to its first.
    static void CleanPoints(Q2DArrayPoint &pts, int tolerance, BOOL closed);
    // Replaces the curve with cubic segments that stay within tolerance of
    // the points (least squares, split where they do not): sharp nodes
    // where the points turn a corner, smooth ones elsewhere. A closed curve
    // joins the last point to the first.
    static void FitBezier(Q2DCurve &curve, const Q2DArrayPoint &pts, double tolerance, BOOL closed);
    // Turns rings back into closed curves: rings wider or taller than
    // smallSize are fitted with cubics (FitBezier), smaller ones kept as
    // polylines; rings left with fewer than three points are dropped. The
    // curves are added to target.
    // onPolygon, when given, hears the index of each polygon before it is fitted.
    static void FitPolygons(const Q2DPolyPolygon &polys, Q2DPolyCurve &target, double tolerance, int smallSize,
                            const std::function<void(INT_PTR)> &onPolygon = {});
};
