// The cloud of bulges round an ellipse (the tool's kind 27).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"

using namespace Q2DQs;

namespace {

// Absolute, so the count below runs from 5 to 15 bulges, 8 by default.
const Q2DQuickShapeHandleSpec kCloudHandles[] = {
    { 10, 3, true },
};

class CloudKind : public Q2DQuickShapeKind {
public:
    CloudKind() : Q2DQuickShapeKind(kCloudHandles, 1, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void CloudKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    // The outer radii are half the box, so the bulges' outermost points lie on the ellipse that
    // fills it, while the notches between them lie on one five sixths as large. For W = 720 the
    // horizontal radii are 360 and 300.
    AppendMember(out, MakeBulgeCurve(hs.V(0) + 5, CSize(MulDiv(k.W, 30, 72), MulDiv(k.H, 30, 72)),
                                     CSize(MulDiv(k.W, 36, 72), MulDiv(k.H, 36, 72)), CPoint(k.cx(), k.cy())));
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsCloudKind()
{
    static const CloudKind kind;
    return kind;
}
