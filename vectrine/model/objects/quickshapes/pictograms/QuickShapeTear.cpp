/*
 * Declares the tear drop's tail handle and labels it with the stored number.
 */
#include "model/objects/quickshapes/pictograms/QuickShapeTear.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kTearHandles[] = {
    { IDS_QS_TEAR_TAIL, CQuickShapeInfo::TrackTop, QCUnit::Percent, CQuickShapeInfo::Slider::PercentRaw },
};

} // namespace

CQuickShapeTear::CQuickShapeTear() : CQuickShapeInfo(26, kTearHandles, IDS_QS_KIND_TEAR) {}

void CQuickShapeTear::GetLabel(CString& out, int n) const
{
    // V(0) is not divided by its range, so 350 is printed as 350 although the handle's unit is
    // percent.
    Label(out, n, qsb::Format(L"%d", V(0)));
}
