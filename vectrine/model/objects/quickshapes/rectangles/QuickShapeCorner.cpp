#include "model/objects/quickshapes/rectangles/QuickShapeCorner.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <algorithm>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kCornerHandles[] = {
    { IDS_QS_FRAME_WIDTH, CQuickShapeInfo::TrackTop, 1000, 500, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_FRAME_HEIGHT, CQuickShapeInfo::TrackRight, 1000, 500, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_FRAME_RADIUS, CQuickShapeInfo::TrackBottom, 1000, 500, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

struct CornerParts
{
    int a, g, f, R;
};

// The arm widths and the radii for a box of width w and height h.
CornerParts MeasureCorner(const CQuickShapeInfo& shape, int w, int h)
{
    CornerParts c {};
    c.a = MulDiv(w / 2, shape.V(0), shape.M(0));
    c.g = MulDiv(h / 2, shape.V(1), shape.M(1));
    const int e = std::max(std::min((w - c.a) / 2, (h - c.g) / 2), 0);
    c.f = MulDiv(e, shape.V(2), shape.M(2));
    c.R = c.f + std::min(c.a, c.g);
    return c;
}

} // namespace

CQuickShapeCorner::CQuickShapeCorner() : CQuickShapeInfo(kCornerHandles, 3, true, true, IDS_QS_KIND_CORNER) {}

void CQuickShapeCorner::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const CornerParts c = MeasureCorner(*this, k.W, k.H);
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(CPoint(k.l + c.a, k.b));
    AppendClockArc(*pCurve, c.f, c.f, 27000, 9000, k.l + c.a + c.f, k.t + c.g + c.f);
    pCurve->AddLine(CPoint(k.r, k.t + c.g));
    pCurve->AddLine(CPoint(k.r, k.t));
    AppendClockArc(*pCurve, c.R, c.R, 0, -9000, k.l + c.R, k.t + c.R);
    pCurve->AddLine(CPoint(k.l, k.b));
    pCurve->AddLine(CPoint(k.l + c.a, k.b));
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeCorner::GetLabel(CString& out, int n) const
{
    int value = 0;
    if (n == 0)
        value = MulDiv(m_width / 2, V(0), M(0));
    else if (n == 1)
        value = MulDiv(m_height / 2, V(1), M(1));
    else
        value = MeasureCorner(*this, m_width, m_height).f;
    Label(out, n, qsb::Format(L" %1.3h", value));
}
