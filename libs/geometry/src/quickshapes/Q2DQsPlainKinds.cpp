// The library's own first two kinds: the rectangle with its corners rounded
// by a percentage of the shorter side's half, and the ellipse. Their corners
// are single quarter cubics.
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include <algorithm>
#include <cmath>

namespace {

// How far along a quarter ellipse's tangent its cubic's control points lie.
constexpr double kCircleControl = 0.5522847498307936;

// A quarter turn of an ellipse from a to b about the corner c they share with
// the axes: control points kCircleControl of the way from each end to c.
void AddQuarter(Q2DCurve &curve, const CPoint &a, const CPoint &c, const CPoint &b)
{
    auto toward = [](const CPoint &from, const CPoint &to) {
        return CPoint(int(std::lround(from.x + (to.x - from.x) * kCircleControl)),
                      int(std::lround(from.y + (to.y - from.y) * kCircleControl)));
    };
    curve.AddCubic(toward(a, c), toward(b, c), b);
}

// A rectangle whose corners are quarter ellipses of radii rx and ry.
Q2DCurve *RoundedRectangle(const CRect &r, int rx, int ry)
{
    auto *curve = new Q2DCurve;
    if (rx <= 0 || ry <= 0) {
        curve->AddRect(r);
        return curve;
    }
    curve->StartCurve(CPoint(r.left + rx, r.top));
    curve->AddLine(CPoint(r.right - rx, r.top));
    AddQuarter(*curve, CPoint(r.right - rx, r.top), CPoint(r.right, r.top), CPoint(r.right, r.top + ry));
    curve->AddLine(CPoint(r.right, r.bottom - ry));
    AddQuarter(*curve, CPoint(r.right, r.bottom - ry), CPoint(r.right, r.bottom), CPoint(r.right - rx, r.bottom));
    curve->AddLine(CPoint(r.left + rx, r.bottom));
    AddQuarter(*curve, CPoint(r.left + rx, r.bottom), CPoint(r.left, r.bottom), CPoint(r.left, r.bottom - ry));
    curve->AddLine(CPoint(r.left, r.top + ry));
    AddQuarter(*curve, CPoint(r.left, r.top + ry), CPoint(r.left, r.top), CPoint(r.left + rx, r.top));
    curve->AddClose();
    return curve;
}

const Q2DQuickShapeHandleSpec kRoundingHandles[] = {
    { 100, 0 },
};

class RoundedKind : public Q2DQuickShapeKind {
public:
    RoundedKind() : Q2DQuickShapeKind(kRoundingHandles, 1, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &s, Q2DPolyPolyCurve &out) const override
    {
        const int radius = int(std::lround(std::min(rect.Width() / 2, rect.Height() / 2) * (s.V(0) / 100.0)));
        Q2DQs::AppendMember(out, RoundedRectangle(rect, radius, radius));
    }
};

class OvalKind : public Q2DQuickShapeKind {
public:
    OvalKind() : Q2DQuickShapeKind(nullptr, 0, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &, Q2DPolyPolyCurve &out) const override
    {
        Q2DQs::AppendMember(out, RoundedRectangle(rect, rect.Width() / 2, rect.Height() / 2));
    }
};

}  // namespace

const Q2DQuickShapeKind &Q2DQsRoundedRectangleKind()
{
    static const RoundedKind kind;
    return kind;
}

const Q2DQuickShapeKind &Q2DQsOvalKind()
{
    static const OvalKind kind;
    return kind;
}
