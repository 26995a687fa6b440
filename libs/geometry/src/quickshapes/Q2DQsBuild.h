// What the QuickShape kinds share while building: the rectangle in the
// notation of their construction (l, t, r, b, W, H), handing curves out, and
// the small curve functions. Integer geometry; angles in hundredths of a
// degree.
#pragma once
#include "Q2DCurve.h"
#include "Q2DPolyCurve.h"
#include "Q2DPolyPolyCurve.h"
#include "Q2DQuickShapeHandles.h"
#include "Q2DQuickShapeKind.h"
#include <windows.h>
#include <vector>

namespace Q2DQs {

struct Box {
    explicit Box(const CRect &r) : l(r.left), t(r.top), r(r.right), b(r.bottom), W(r.right - r.left), H(r.bottom - r.top) {}
    int cx() const { return l + W / 2; }
    int cy() const { return t + H / 2; }

    int l, t, r, b, W, H;
};

// Points given as percentages (or per-mille) of the box, as the heart, the
// tear drop and the badge are drawn.
struct PercentBox {
    PercentBox(const Box &box, int scale) : k(box), whole(scale) {}
    CPoint operator()(int p, int q) const { return CPoint(k.l + MulDiv(p, k.W, whole), k.t + MulDiv(q, k.H, whole)); }

    Box k;
    int whole;
};

// The band the zigzag and the wave share: steps across the width, the upper
// edge dipping to t + p at even steps and the lower edge rising to t + q at
// odd steps.
struct Band {
    Band(const Q2DQuickShapeHandles &s, const Box &k);

    int steps;
    int step;
    std::vector<CPoint> upper;  // left to right
    std::vector<CPoint> lower;  // right to left
};

// A new member of out holding the curve (owned from here on).
void AppendMember(Q2DPolyPolyCurve &out, Q2DCurve *pCurve);
// MulDiv over 64-bit operands (where a doubled maximum could pass the int
// range): rounded half away from zero, -1 for a zero divisor or a result
// beyond the int range, as MulDiv answers.
int MulDivLong(long long number, long long numerator, long long denominator);
// An elliptical arc around (cx, cy) from start through sweep, measured
// clockwise on the page from 12 o'clock (0 up, 9000 right). A negative
// radius mirrors the arc about the centre line.
void AppendClockArc(Q2DCurve &curve, int rx, int ry, int start, int sweep, int cx, int cy);
// New curves the caller owns: a closed whole ellipse, a closed rectangle
// (its edges kept as given), an open line.
Q2DCurve *MakeEllipseCurve(int rx, int ry, int cx, int cy);
Q2DCurve *MakeRectCurve(int left, int top, int right, int bottom);
Q2DCurve *MakeLineCurve(CPoint a, CPoint b);
// The bulges of the cloud and the thought balloon: n inner points and 4n
// outer points spread evenly over two ellipses about one centre, each bulge
// two cubics from an inner point out over the outer ellipse and back to the
// next inner point.
Q2DCurve *MakeBulgeCurve(int n, CSize inner, CSize outer, CPoint centre);

}  // namespace Q2DQs
