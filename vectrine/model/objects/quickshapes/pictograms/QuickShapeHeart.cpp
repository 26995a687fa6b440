/*
 * Declares the heart's centre handle and labels it as a length measured against the stored value.
 */
#include "model/objects/quickshapes/pictograms/QuickShapeHeart.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kHeartHandles[] = {
    { IDS_QS_HEART_CENTRE, CQuickShapeInfo::TrackLeft, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

} // namespace

CQuickShapeHeart::CQuickShapeHeart() : CQuickShapeInfo(13, kHeartHandles, IDS_QS_KIND_HEART) {}

void CQuickShapeHeart::GetLabel(CString& out, int n) const
{
    // Height 2000 with V(0) = 300 and M(0) = 1000 gives 1400; a stored 0 gives the full height.
    Label(out, n, qsb::Format(L" %1.3h", MulDiv(m_height, M(0) - V(0), M(0))));
}
