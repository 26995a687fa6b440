/*
 * Sets up the cloud with one handle, its number of bulges, counted from 5.
 */
#include "model/objects/quickshapes/balloons/QuickShapeCloud.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kCloudHandles[] = {
    { IDS_QS_CLOUD_BULGES, CQuickShapeInfo::TrackTop, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 5 },
};

} // namespace

CQuickShapeCloud::CQuickShapeCloud() : CQuickShapeInfo(27, kCloudHandles, IDS_QS_KIND_CLOUD) {}

// The 5 added here must match the offset in the table, or label and slider would disagree; a value
// of 7 reads 12.
void CQuickShapeCloud::GetLabel(CString& out, int n) const
{
    Label(out, n, qsb::Format(L" %d", V(0) + 5));
}
