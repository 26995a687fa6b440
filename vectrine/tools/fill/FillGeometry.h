// Point arithmetic of the fill editors' handles, in document units.
#pragma once

#include <afxwin.h>

#include <vector>

namespace FillGeometry {

// The distance rounded to whole units.
int Distance(const CPoint& a, const CPoint& b);
// The point turned about the centre through the turn that takes the
// direction of from to that of to; unchanged when there is no turn.
CPoint TurnCompanion(const CPoint& centre, const CPoint& from, const CPoint& to, const CPoint& point);
// p0 + (p1 - p0) turned by angle (hundredths of a degree, in the sense in
// which AngleBetweenPoints measures) and scaled by ratio.
CPoint TurnAndScale(const CPoint& p0, const CPoint& p1, int angle, float ratio);
// The point turned about the centre by angle, in the same sense.
CPoint TurnAbout(const CPoint& centre, const CPoint& point, int angle);
// The foot of the perpendicular from the point onto the line a-b (a when
// the line has no length).
CPoint FootOnLine(const CPoint& a, const CPoint& b, const CPoint& point);
// The crossing of the lines a1-a2 and b1-b2; false when they are parallel.
bool IntersectLines(const CPoint& a1, const CPoint& a2, const CPoint& b1, const CPoint& b2, CPoint& out);
// The polyline of the ellipse that the affine map taking the origin and the
// x and y units to centre, a and b makes of the unit circle (closed).
void EllipsePolyline(const CPoint& centre, const CPoint& a, const CPoint& b, std::vector<CPoint>& points);

} // namespace FillGeometry
