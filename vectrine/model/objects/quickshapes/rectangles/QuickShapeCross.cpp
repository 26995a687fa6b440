#include "model/objects/quickshapes/rectangles/QuickShapeCross.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <algorithm>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kCrossHandles[] = {
    { IDS_QS_FRAME_WIDTH, CQuickShapeInfo::TrackBottom, 1000, 100, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_FRAME_HEIGHT, CQuickShapeInfo::TrackRight, 1000, 100, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_FRAME_RADIUS, CQuickShapeInfo::TrackTop, 1000, 100, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

struct CrossParts
{
    int p, q, g;  // half the arm widths, the inner corner radius
};

CrossParts MeasureCross(const CQuickShapeInfo& shape, int w, int h)
{
    CrossParts cross {};
    cross.p = MulDiv(w, shape.V(0), shape.M(0)) / 2;
    cross.q = MulDiv(h, shape.V(1), shape.M(1)) / 2;
    const int e = std::max(std::min(w - 2 * cross.p, h - 2 * cross.q), 0);
    cross.g = qsb::MulDivLong(e, shape.V(2), 2LL * shape.M(2));
    return cross;
}

} // namespace

CQuickShapeCross::CQuickShapeCross() : CQuickShapeInfo(kCrossHandles, 3, true, true, IDS_QS_KIND_CROSS) {}

void CQuickShapeCross::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const CrossParts cross = MeasureCross(*this, k.W, k.H);
    const int g = cross.g;
    // The centre square where the arms meet.
    const CRect c(k.l + k.W / 2 - cross.p, k.t + k.H / 2 - cross.q, k.r - k.W / 2 + cross.p, k.b - k.H / 2 + cross.q);
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(CPoint(c.left, k.t));
    AppendClockArc(*pCurve, g, g, 9000, 9000, c.left - g, c.top - g);
    pCurve->AddLine(CPoint(k.l, c.top));
    pCurve->AddLine(CPoint(k.l, c.bottom));
    AppendClockArc(*pCurve, g, g, 0, 9000, c.left - g, c.bottom + g);
    pCurve->AddLine(CPoint(c.left, k.b));
    pCurve->AddLine(CPoint(c.right, k.b));
    AppendClockArc(*pCurve, g, g, 27000, 9000, c.right + g, c.bottom + g);
    pCurve->AddLine(CPoint(k.r, c.bottom));
    pCurve->AddLine(CPoint(k.r, c.top));
    AppendClockArc(*pCurve, g, g, 18000, 9000, c.right + g, c.top - g);
    pCurve->AddLine(CPoint(c.right, k.t));
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeCross::GetLabel(CString& out, int n) const
{
    const CrossParts cross = MeasureCross(*this, m_width, m_height);
    const int value = n == 0 ? 2 * cross.p : n == 1 ? 2 * cross.q : cross.g;
    Label(out, n, qsb::Format(L" %1.3h", value));
}
