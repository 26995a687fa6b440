#include "model/objects/quickshapes/patterns/QuickShapeZigZag.h"

#include "model/objects/quickshapes/patterns/BandVertices.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kZigZagHandles[] = { qsb::BandHandle(0, 30), qsb::BandHandle(1, 30), qsb::BandHandle(2, 30) };

} // namespace

CQuickShapeZigZag::CQuickShapeZigZag() : CQuickShapeInfo(kZigZagHandles, 3, true, true, IDS_QS_KIND_ZIGZAG) {}

void CQuickShapeZigZag::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Band band(*this, qsb::Box(m_designRect));
    auto* pCurve = new Q2DCurve;
    for (const CPoint& p : band.upper)
        pCurve->AddLine(p);
    for (const CPoint& p : band.lower)
        pCurve->AddLine(p);
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeZigZag::GetLabel(CString& out, int n) const
{
    CString name;
    GetHandleName(name, n);
    qsb::BandLabel(*this, out, n, name);
}
