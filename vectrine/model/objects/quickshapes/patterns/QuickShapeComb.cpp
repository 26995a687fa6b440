/*
 * Declares the comb's height and teeth handles and labels them as a length and a count.
 */
#include "model/objects/quickshapes/patterns/QuickShapeComb.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kCombHandles[] = {
    { IDS_QS_COMB_HEIGHT, CQuickShapeInfo::TrackLeft, QCUnit::Percent, CQuickShapeInfo::Slider::PercentInverse },
    { IDS_QS_COMB_TEETH, CQuickShapeInfo::TrackTop, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 1 },
};

} // namespace

CQuickShapeComb::CQuickShapeComb() : CQuickShapeInfo(12, kCombHandles, IDS_QS_KIND_COMB) {}

void CQuickShapeComb::GetLabel(CString& out, int n) const
{
    // The height runs against the stored value: height 2000 with V(0) = 250 and M(0) = 1000 gives
    // 1500. The teeth add the same 1 as the table's offset.
    if (n == 0)
        Label(out, n, qsb::Format(L" %1.3h", MulDiv(m_height, M(0) - V(0), M(0))));
    else
        Label(out, n, qsb::Format(L" %d", V(1) + 1));
}
