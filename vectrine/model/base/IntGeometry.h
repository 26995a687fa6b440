// Integer geometry on document coordinates: angles between points,
// distances, segment intersection and clipping, and hit tests on
// multi-polylines (an array of points and one count per polyline, the
// polylines' points following each other). Angles are in hundredths of a
// degree, 0..35999; the sines are those of Angles.h (SinAngle, CosAngle).
#pragma once

#include <afxwin.h>

#include <vector>

// The turn from p1 - centre to p2 - centre, 0..35999, growing in the sense in
// which u.y * w.x - u.x * w.y is positive; 0 when either point is the centre.
unsigned short AngleBetweenPoints(const CPoint& p1, const CPoint& centre, const CPoint& p2);
// The direction of (x1 - x2, y1 - y2) in radians, 0 <= a < 2 pi; 0 for equal points.
double VectorAngle(int x1, int y1, int x2, int y2);
// The length of the segment, truncated.
int IntDistance(int x1, int y1, int x2, int y2);

struct IntSegment {
    int x1 { 0 }, y1 { 0 }, x2 { 0 }, y2 { 0 };
};

// The crossing of two segments (ends included), rounded to the nearest
// point; false for segments that miss each other or are parallel.
bool IntersectSegments(CPoint& out, const IntSegment& a, const IntSegment& b);
// Whether the segment meets the rectangle (edges included). When it does and
// out is given, out gets the segment with its first end moved onto the
// rectangle's edge unless one of the ends already lies inside.
bool ClipSegmentStart(IntSegment* pOut, const IntSegment& segment, const CRect& rect);
// The x of every crossing of the polylines (not closed) with the row y, sorted.
void ScanlineCrossings(std::vector<int>& out, int y, const POINT* points, const int* counts, int polylines);
// Whether a segment of the polylines meets the square of half size h about (x, y).
bool PolylinesHitSquare(int x, int y, int h, const POINT* points, const int* counts, int polylines);
// Whether (x, y) lies within the tolerance of the segment: its distance to the
// segment's nearest point is at most the tolerance.
bool PointNearSegment(int x, int y, const IntSegment& segment, int tolerance);
// Even-odd containment; a point on a crossing counts as right of it.
bool PointInPolylines(int x, int y, const POINT* points, const int* counts, int polylines);

// The older library's polygon objects: points and counts.
struct MultiPolyline {
    std::vector<POINT> points;
    std::vector<int> counts;
};
bool ShapeContainsPoint(int x, int y, const MultiPolyline& shape);
bool ShapeOutlineHit(int x, int y, const MultiPolyline& shape, int halfSize);
