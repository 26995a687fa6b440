#include "model/objects/quickshapes/rectangles/QuickShapeRectangle.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <algorithm>
#include <cstdlib>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kRectangleHandles[] = {
    { IDS_QS_RECT_RADIUS, CQuickShapeInfo::TrackLeft, 1000, 500, QCUnit::Percent, CQuickShapeInfo::Slider::CornerRadius },
};

} // namespace

CQuickShapeRectangle::CQuickShapeRectangle() : CQuickShapeInfo(kRectangleHandles, 1, true, true, IDS_QS_KIND_RECTANGLE) {}

void CQuickShapeRectangle::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int m = M(0);
    const int a = m / 2 - V(0);
    const int d = MulDiv(std::min(k.W, k.H), std::abs(a), m);
    auto* pCurve = new Q2DCurve;
    if (d == 0) {
        pCurve->AddRect(CRect(k.l, k.t, k.r, k.b));
    } else if (a > 0) {
        // Rounded: quarter circles inside the corners, clockwise on the page.
        pCurve->AppendEllipse(d, d, 18000, -9000, k.l + d, k.t + d);
        pCurve->AppendEllipse(d, d, 9000, -9000, k.r - d, k.t + d);
        pCurve->AppendEllipse(d, d, 0, -9000, k.r - d, k.b - d);
        pCurve->AppendEllipse(d, d, 27000, -9000, k.l + d, k.b - d);
        pCurve->AddClose();
    } else {
        // Scooped: quarter circles centred on the corners, bulging inward.
        pCurve->AppendEllipse(d, d, 27000, 9000, k.l, k.t);
        pCurve->AppendEllipse(d, d, 18000, 9000, k.r, k.t);
        pCurve->AppendEllipse(d, d, 9000, 9000, k.r, k.b);
        pCurve->AppendEllipse(d, d, 0, 9000, k.l, k.b);
        pCurve->AddClose();
    }
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeRectangle::GetLabel(CString& out, int n) const
{
    const int m = M(0);
    Label(out, n, qsb::Format(L" %1.3h", MulDiv(std::min(m_width, m_height), m / 2 - V(0), m)));
}
