// Curves, arcs, lines and rectangles turned into integer polygons for the
// older object model, and point runs thinned of points that lie on the line
// between their neighbours. Everything appends to a CArrayPoint in 32-bit
// drawing units. The Bezier routines are not re-entrant: they run on the
// user-interface thread only.
#pragma once

#include <atltypes.h>

class CArrayLong;
class CArrayPoint;
class CArrayPolyPoint;

struct CDblVector
{
    double x { 0 };
    double y { 0 };

    void Zero() { x = y = 0; }
    // q - p.
    void FromPoints(const POINT& p, const POINT& q);
    // Unit length; (0, 0) stays (0, 0).
    void Normalize();
    CDblVector Scaled(double n) const { return { x * n, y * n }; }
};

// |dx| + |dy| - min(|dx|, |dy|) / 2: the octagonal estimate of a distance.
int OctDistance(const POINT& p, const POINT& q);
// Whether q lies on the line from p to r within the tolerance of their cross product.
bool IsCollinear(const POINT& p, const POINT& q, const POINT& r, int tolerance);
inline bool IsBetween(int a, int x, int b)
{
    return (a < b ? a : b) <= x && x <= (a < b ? b : a);
}

// 4 to 10, from the legs' length from the output's last point and numerator / 16000.
int ChooseBezierDepth(const CArrayPoint& output, const POINT& p1, const POINT& p2, const POINT& p3, int numerator);
// The Bezier from the output's last point through p1 and p2 to p3.
void AppendBezier(CArrayPoint& output, const POINT& p1, const POINT& p2, const POINT& p3, int depth);
// An elliptic arc: angle 0 straight up from the centre, positive sweeps
// clockwise on the screen; steps < 0 chooses one point every 2 degrees; ry < 0 is rx.
void AppendArc(CArrayPoint& output, int rx, int ry, int startAngle, int sweep, int steps, int cx, int cy);
// The line from the output's last point to (x, y), divided by density per 1000 units.
void AppendLine(CArrayPoint& output, int x, int y, int density);
void AppendRect(CArrayPoint& output, const RECT& rect, bool close);
void AppendRectPolygon(CArrayPolyPoint& output, const RECT& rect);

// Writes the points kept to destination (at or before source in the same
// block is allowed); answers their number. A tolerance of 0 keeps every
// point, a negative one drops only repeats.
int SimplifyPoints(POINT* destination, const POINT* source, int n, int tolerance);
void SimplifyArray(CArrayPoint& points, int tolerance);
// Each polygon in place; one left with a single point gets it twice.
void SimplifyPolygons(CArrayPoint& points, CArrayLong& counts, int tolerance);
