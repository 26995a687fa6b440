#include "model/objects/quickshapes/balloons/QuickShapeCloud.h"

#include "model/objects/quickshapes/balloons/BulgeCurve.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kCloudHandles[] = {
    { IDS_QS_CLOUD_BULGES, CQuickShapeInfo::TrackTop, 10, 3, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 5, true },
};

} // namespace

CQuickShapeCloud::CQuickShapeCloud() : CQuickShapeInfo(kCloudHandles, 1, true, true, IDS_QS_KIND_CLOUD) {}

void CQuickShapeCloud::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    qsb::AppendMember(out, qsb::MakeBulgeCurve(V(0) + 5, CSize(MulDiv(k.W, 30, 72), MulDiv(k.H, 30, 72)),
                                     CSize(MulDiv(k.W, 36, 72), MulDiv(k.H, 36, 72)), CPoint(k.cx(), k.cy())));
}

void CQuickShapeCloud::GetLabel(CString& out, int n) const
{
    Label(out, n, qsb::Format(L" %d", V(0) + 5));
}
