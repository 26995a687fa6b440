// The spiral of tapering arms (the tool's kind 6).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DFixedAngle.h"

using namespace Q2DQs;

namespace {

// Draws tapering arms that wind in to the centre. Each arm is a closed curve made of an arc on the
// outer ellipse and two spiral edges, and BuildCurves puts the arms together into one member of
// out. The first handle is the winding angle in hundredths of a degree.
const Q2DQuickShapeHandleSpec kSpiralHandles[] = {
    { 106000, 106000, true },
    { 4, 1, true },
};

constexpr int kSpiralStep = 500;  // five degrees a step along the spiral edges

class SpiralKind : public Q2DQuickShapeKind {
public:
    SpiralKind() : Q2DQuickShapeKind(kSpiralHandles, 2, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void SpiralKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const int rx = k.W / 2, ry = k.H / 2;
    const CPoint c(k.cx(), k.cy());
    const int total = hs.V(0);
    const int steps = total / kSpiralStep;
    const int arms = hs.V(1) + 1;
    // Arm and gap get equal angles: two arms give e = 9000, so they start at 0 and 18000.
    const int e = 18000 / arms;
    int a = 0;
    auto* pMember = new Q2DPolyCurve;
    for (int arm = 0; arm < arms; ++arm) {
        auto* pCurve = new Q2DCurve;
        AppendClockArc(*pCurve, rx, ry, a, e, c.x, c.y);
        auto add = [&](int angle, int px, int py) {
            const int g = Q2DNormaliseAngle(angle);
            const CPoint p(c.x + Q2DMulSin(g, px), c.y - Q2DMulCos(g, py));
            // Steps near the centre can round to the same point; the repeat is dropped.
            if (p != pCurve->GetPoint(pCurve->GetPointCount() - 1))
                pCurve->AddLine(p);
        };
        // A winding below 1500 has fewer than three steps and gives a plain wedge.
        if (total == 0 || steps < 3) {
            pCurve->AddLine(c);
        } else {
            for (int i = 0; i < steps; ++i)
                add(a + e + kSpiralStep * i, MulDiv(rx, total - kSpiralStep * i, total), MulDiv(ry, total - kSpiralStep * i, total));
            // The way out follows the same spiral turned back by e, starting from radius zero.
            for (int i = 0; i < steps; ++i)
                add(a + total - kSpiralStep * i, MulDiv(rx, kSpiralStep * i, total), MulDiv(ry, kSpiralStep * i, total));
        }
        pCurve->AddClose();
        pMember->Add(pCurve);
        a += 2 * e;
    }
    out.Add(pMember);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsSpiralKind()
{
    static const SpiralKind kind;
    return kind;
}
