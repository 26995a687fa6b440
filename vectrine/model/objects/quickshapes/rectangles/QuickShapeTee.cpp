#include "model/objects/quickshapes/rectangles/QuickShapeTee.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <algorithm>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kTeeHandles[] = {
    { IDS_QS_FRAME_WIDTH, CQuickShapeInfo::TrackBottom, 1000, 200, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_FRAME_HEIGHT, CQuickShapeInfo::TrackRight, 1000, 400, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_FRAME_RADIUS, CQuickShapeInfo::TrackTop, 1000, 400, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

struct TeeParts
{
    int c, d, g;  // bar height, half the stem width, corner radius
};

TeeParts MeasureTee(const CQuickShapeInfo& shape, int w, int h)
{
    TeeParts tee {};
    tee.c = 2 * MulDiv(h / 2, shape.V(1), shape.M(1));
    tee.d = MulDiv(w / 2, shape.V(0), shape.M(0));
    const int e = std::max(std::min(h - tee.c, w - 2 * tee.d), 0);
    tee.g = qsb::MulDivLong(e, shape.V(2), 2LL * shape.M(2));
    return tee;
}

} // namespace

CQuickShapeTee::CQuickShapeTee() : CQuickShapeInfo(kTeeHandles, 3, true, true, IDS_QS_KIND_TEE) {}

void CQuickShapeTee::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const TeeParts tee = MeasureTee(*this, k.W, k.H);
    const int x = k.l + k.W / 2;
    const int c = tee.c, d = tee.d, g = tee.g;
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(CPoint(k.l, k.t));
    pCurve->AddLine(CPoint(k.r, k.t));
    pCurve->AddLine(CPoint(k.r, k.t + c));
    AppendClockArc(*pCurve, g, g, 0, -9000, x + d + g, k.t + c + g);
    pCurve->AddLine(CPoint(x + d, k.b));
    pCurve->AddLine(CPoint(x - d, k.b));
    AppendClockArc(*pCurve, g, g, 9000, -9000, x - d - g, k.t + c + g);
    pCurve->AddLine(CPoint(k.l, k.t + c));
    pCurve->AddLine(CPoint(k.l, k.t));
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeTee::GetLabel(CString& out, int n) const
{
    const TeeParts tee = MeasureTee(*this, m_width, m_height);
    const int value = n == 0 ? 2 * tee.d : n == 1 ? tee.c : tee.g;
    Label(out, n, qsb::Format(L" %1.3h", value));
}
