/*
 * Declares the badge's style handle and labels it with the stored number.
 */
#include "model/objects/quickshapes/pictograms/QuickShapeBadge.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kBadgeHandles[] = {
    { IDS_QS_BADGE_STYLE, CQuickShapeInfo::TrackTop, QCUnit::Number, CQuickShapeInfo::Slider::Plain },
};

} // namespace

CQuickShapeBadge::CQuickShapeBadge() : CQuickShapeInfo(29, kBadgeHandles, IDS_QS_KIND_BADGE) {}

void CQuickShapeBadge::GetLabel(CString& out, int n) const
{
    // The value comes from handle 0 whatever n is, and is shown without an offset, so the first
    // style reads 0.
    Label(out, n, qsb::Format(L" %d", GetHandle(0).value));
}
