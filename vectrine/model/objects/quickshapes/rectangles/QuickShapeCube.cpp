#include "model/objects/quickshapes/rectangles/QuickShapeCube.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <algorithm>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kCubeHandles[] = {
    { IDS_QS_CUBE_HEIGHT, CQuickShapeInfo::TrackLeft, 1000, 333, QCUnit::Percent,
      CQuickShapeInfo::Slider::PercentInverseExact },
};

} // namespace

CQuickShapeCube::CQuickShapeCube() : CQuickShapeInfo(kCubeHandles, 1, true, true, IDS_QS_KIND_CUBE) {}

void CQuickShapeCube::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int d = MulDiv(std::min(k.W, k.H), V(0), M(0));
    const CPoint outline[] = { { k.l, k.b }, { k.l, k.t + d }, { k.l + d, k.t },
                               { k.r, k.t }, { k.r, k.b - d }, { k.r - d, k.b } };
    auto* pOutline = new Q2DCurve;
    pOutline->AddPolyline(outline, 6);
    pOutline->AddClose();
    qsb::AppendMember(out, pOutline);

    // The front face's top and right edges, and the receding edge.
    auto* pEdges = new Q2DPolyCurve;
    auto* pFront = new Q2DCurve;
    const CPoint front[] = { { k.l, k.t + d }, { k.r - d, k.t + d }, { k.r - d, k.b } };
    pFront->AddPolyline(front, 3);
    pEdges->Add(pFront);
    pEdges->Add(MakeLineCurve(CPoint(k.r - d, k.t + d), CPoint(k.r, k.t)));
    out.Add(pEdges);
}

void CQuickShapeCube::GetLabel(CString& out, int n) const
{
    Label(out, n, qsb::Format(L" %1.3h", m_height - MulDiv(std::min(m_width, m_height), V(0), M(0))));
}
