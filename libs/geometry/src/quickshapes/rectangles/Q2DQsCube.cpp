// An oblique box: its outline and three inner edges (the tool's kind 15).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include <algorithm>

using namespace Q2DQs;

namespace {

// Draws a box seen obliquely as two members: the closed silhouette, then the open lines inside it.
// The handle sets the depth, which BuildCurves uses for both the shift right and the shift up, so
// the receding edges slope at 45 degrees.
const Q2DQuickShapeHandleSpec kCubeHandles[] = {
    { 1000, 333 },
};

class CubeKind : public Q2DQuickShapeKind {
public:
    CubeKind() : Q2DQuickShapeKind(kCubeHandles, 1, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void CubeKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    // Taking the shorter side keeps the depth within the box both ways: 300 by 600 with the
    // default 333 gives 100.
    const int d = MulDiv(std::min(k.W, k.H), hs.V(0), hs.M(0));
    const CPoint outline[] = { { k.l, k.b }, { k.l, k.t + d }, { k.l + d, k.t },
                               { k.r, k.t }, { k.r, k.b - d }, { k.r - d, k.b } };
    auto* pOutline = new Q2DCurve;
    pOutline->AddPolyline(outline, 6);
    pOutline->AddClose();
    AppendMember(out, pOutline);

    // The front face's top and right edges, and the receding edge.
    auto* pEdges = new Q2DPolyCurve;
    auto* pFront = new Q2DCurve;
    // Both ends are corners of the outline, and the middle point is where the receding edge
    // starts, so these must change together.
    const CPoint front[] = { { k.l, k.t + d }, { k.r - d, k.t + d }, { k.r - d, k.b } };
    pFront->AddPolyline(front, 3);
    pEdges->Add(pFront);
    pEdges->Add(MakeLineCurve(CPoint(k.r - d, k.t + d), CPoint(k.r, k.t)));
    out.Add(pEdges);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsCubeKind()
{
    static const CubeKind kind;
    return kind;
}
