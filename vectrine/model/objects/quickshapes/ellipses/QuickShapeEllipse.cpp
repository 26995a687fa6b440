/*
 * Gives the ellipse its two angle handles and labels both in degrees, undoing the inverted storage
 * of the first.
 */
#include "model/objects/quickshapes/ellipses/QuickShapeEllipse.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kEllipseHandles[] = {
    { IDS_QS_ELLIPSE_ENCLOSED, CQuickShapeInfo::TrackLeft, QCUnit::Degrees, CQuickShapeInfo::Slider::AngleLeftOut },
    { IDS_QS_ELLIPSE_START, CQuickShapeInfo::TrackRight, QCUnit::Degrees, CQuickShapeInfo::Slider::Angle },
};

} // namespace

CQuickShapeEllipse::CQuickShapeEllipse() : CQuickShapeInfo(1, kEllipseHandles, IDS_QS_KIND_ELLIPSE) {}

void CQuickShapeEllipse::GetLabel(CString& out, int n) const
{
    // With M(0) = 36000 and V(0) = 9000 the enclosed angle passed on is 27000; a stored 0 stands
    // for the whole of M(0). The start angle needs no such inversion.
    Label(out, n, qsb::Format(L" %u", kUnitDegrees, n == 0 ? M(0) - V(0) : V(1)));
}
