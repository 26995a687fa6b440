/*
 * Declares the web's sides, start angle and rings handles and labels each from its stored value.
 */
#include "model/objects/quickshapes/radial/QuickShapeWeb.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kWebHandles[] = {
    { IDS_QS_WEB_SIDES, CQuickShapeInfo::TrackTop, QCUnit::Number, CQuickShapeInfo::Slider::Sides },
    { IDS_QS_WEB_START, CQuickShapeInfo::TrackLeft, QCUnit::Degrees, CQuickShapeInfo::Slider::Angle },
    { IDS_QS_WEB_RINGS, CQuickShapeInfo::TrackBottom, QCUnit::Number, CQuickShapeInfo::Slider::Plain },
};

} // namespace

CQuickShapeWeb::CQuickShapeWeb() : CQuickShapeInfo(25, kWebHandles, IDS_QS_KIND_WEB) {}

void CQuickShapeWeb::GetLabel(CString& out, int n) const
{
    // Sides use the polygon's reciprocal: V(0) = 8 gives 60 / 10 = 6, and a larger value means
    // fewer sides. The 2 keeps the divisor above zero at V(0) = 0. Rings are shown as stored.
    if (n == 0)
        Label(out, n, qsb::Format(L" %d", MulDiv(60, 1, V(0) + 2)));
    else if (n == 1)
        Label(out, n, qsb::Format(L" %u", kUnitDegrees, V(1)));
    else
        Label(out, n, qsb::Format(L" %d", V(2)));
}
