/*
 * Builds the geometry that several kinds share. A kind takes its numbers from the handles, has a
 * curve made here, and passes it to AppendMember, which puts it in a member of its own. The Make
 * functions return curves allocated with new, so each result has to be handed on or deleted. Band
 * holds points only and leaves the drawing to the kind that asks for it.
 */
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DArrayPoint.h"
#include <climits>
#include <cmath>

namespace Q2DQs {

// The step is a whole number, so the last point can fall short of the right edge by the remainder:
// with V(0) = 2 and W = 100 there are 3 steps of 33, ending at l + 99. The lower list runs
// backwards so that it can follow the upper one round a single outline.
Band::Band(const Q2DQuickShapeHandles &s, const Box &k)
{
    steps = s.V(0) + 1;
    step = k.W / steps;
    const int p = MulDiv(k.H, s.V(1), s.M(1));
    const int q = MulDiv(k.H, s.V(2), s.M(2));
    for (int j = 0; j <= steps; ++j) upper.emplace_back(k.l + j * step, j % 2 == 0 ? k.t + p : k.t);
    for (int j = steps; j >= 0; --j) lower.emplace_back(k.l + j * step, j % 2 == 0 ? k.b : k.t + q);
}

void AppendMember(Q2DPolyPolyCurve &out, Q2DCurve *pCurve)
{
    auto *pMember = new Q2DPolyCurve;
    pMember->Add(pCurve);
    out.Add(pMember);
}

int MulDivLong(long long number, long long numerator, long long denominator)
{
    if (denominator == 0) return -1;
    const long double exact = static_cast<long double>(number) * numerator / denominator;
    // floor would round negative halves upwards, so the sign is taken off first: 2.5 gives 3 and
    // -2.5 gives -3.
    const long double rounded = exact < 0 ? -std::floor(-exact + 0.5L) : std::floor(exact + 0.5L);
    if (rounded > INT_MAX || rounded < INT_MIN) return -1;
    return static_cast<int>(rounded);
}

void AppendClockArc(Q2DCurve &curve, int rx, int ry, int start, int sweep, int cx, int cy)
{
    // The curve's arcs run anticlockwise from 3 o'clock.
    curve.AppendEllipse(rx, ry, 45000 - start, -sweep, cx, cy);
}

Q2DCurve *MakeEllipseCurve(int rx, int ry, int cx, int cy)
{
    auto *pCurve = new Q2DCurve;
    pCurve->AppendEllipse(rx, ry, 0, 36000, cx, cy);
    // A whole ellipse bounds an area: rings and faces fill between them.
    pCurve->AddClose();
    return pCurve;
}

Q2DCurve *MakeRectCurve(int left, int top, int right, int bottom)
{
    auto *pCurve = new Q2DCurve;
    // The edges as given: a caller may pass them swapped on purpose.
    RECT rect { left, top, right, bottom };
    pCurve->AddRect(rect);
    return pCurve;
}

Q2DCurve *MakeLineCurve(CPoint a, CPoint b)
{
    auto *pCurve = new Q2DCurve;
    pCurve->StartCurve(a);
    pCurve->AddLine(b);
    return pCurve;
}

Q2DCurve *MakeBulgeCurve(int n, CSize inner, CSize outer, CPoint centre)
{
    Q2DArrayPoint a, c;
    a.AppendEllipse(inner.cx, inner.cy, 0, 36000, n, centre.x, centre.y);
    c.AppendEllipse(outer.cx, outer.cy, 0, 36000, 4 * n, centre.x, centre.y);
    auto *pCurve = new Q2DCurve;
    // The loop indexes both arrays up to these counts; with other counts the caller gets an empty
    // curve, never null.
    if (a.GetSize() != n || c.GetSize() != 4 * n) return pCurve;
    pCurve->StartCurve(a[0]);
    for (int i = 0; i < n; ++i) {
        // Each bulge uses three of its four outer points and skips c[4 * i]. The first and third
        // serve as both control points of a cubic, and the second is where the two cubics meet.
        pCurve->AddCubic(c[4 * i + 1], c[4 * i + 1], c[4 * i + 2], 1, 1, TRUE);
        // The modulo brings the last bulge back to a[0], where the curve started.
        pCurve->AddCubic(c[4 * i + 3], c[4 * i + 3], a[(i + 1) % n], 1, 1, TRUE);
    }
    pCurve->AddClose();
    return pCurve;
}

}  // namespace Q2DQs
