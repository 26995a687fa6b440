/*
 * Sets up the ring's three handles and labels them, the middle one as a length and the outer two
 * as angles.
 */
#include "model/objects/quickshapes/ellipses/QuickShapeDonut.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

// GetLabel relies on this order: enclosed angle, radius, start angle.
const CQuickShapeInfo::HandleSpec kDonutHandles[] = {
    { IDS_QS_DONUT_ENCLOSED, CQuickShapeInfo::TrackLeft, QCUnit::Degrees, CQuickShapeInfo::Slider::AngleLeftOutRange },
    { IDS_QS_DONUT_RADIUS, CQuickShapeInfo::TrackTop, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_DONUT_START, CQuickShapeInfo::TrackRight, QCUnit::Degrees, CQuickShapeInfo::Slider::Angle },
};

} // namespace

CQuickShapeDonut::CQuickShapeDonut() : CQuickShapeInfo(10, kDonutHandles, IDS_QS_KIND_DONUT) {}

void CQuickShapeDonut::GetLabel(CString& out, int n) const
{
    // The radius halves V(1) first, so width 2000 with V(1) = 500 and M(1) = 1000 gives 500. The
    // enclosed angle is stored inverted, hence M(0) - V(0), while the start angle is shown as
    // stored.
    if (n == 1)
        Label(out, n, qsb::Format(L" %1.3h", MulDiv(m_width, V(1) / 2, M(1))));
    else
        Label(out, n, qsb::Format(L" %u", kUnitDegrees, n == 0 ? M(0) - V(0) : V(2)));
}
