/*
 * Describes the cylinder's single handle to the base class and words its label as a length taken
 * from half the shape's height.
 */
#include "model/objects/quickshapes/ellipses/QuickShapeCylinder.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kCylinderHandles[] = {
    { IDS_QS_CYLINDER_RADIUS, CQuickShapeInfo::TrackLeft, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

} // namespace

CQuickShapeCylinder::CQuickShapeCylinder() : CQuickShapeInfo(16, kCylinderHandles, IDS_QS_KIND_CYLINDER) {}

void CQuickShapeCylinder::GetLabel(CString& out, int n) const
{
    // The height is halved before scaling: height 2000 with V(0) = 500 and M(0) = 1000 gives 500.
    Label(out, n, qsb::Format(L" %1.3h", MulDiv(m_height / 2, V(0), M(0))));
}
