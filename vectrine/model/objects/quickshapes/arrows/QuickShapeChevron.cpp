/*
 * Sets up the chevron with two handles that slide along opposite sides, and labels them with plain
 * numbers.
 */
#include "model/objects/quickshapes/arrows/QuickShapeChevron.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

// Row order is handle order: GetLabel reads the left handle as 0 and the right as 1.
const CQuickShapeInfo::HandleSpec kChevronHandles[] = {
    { IDS_QS_CHEVRON_LEFT, CQuickShapeInfo::TrackLeft, QCUnit::Percent, CQuickShapeInfo::Slider::Plain },
    { IDS_QS_CHEVRON_RIGHT, CQuickShapeInfo::TrackRight, QCUnit::Percent, CQuickShapeInfo::Slider::Plain },
};

} // namespace

CQuickShapeChevron::CQuickShapeChevron() : CQuickShapeInfo(28, kChevronHandles, IDS_QS_KIND_CHEVRON) {}

void CQuickShapeChevron::GetLabel(CString& out, int n) const
{
    // Any number but 0 reads handle 1.
    Label(out, n, qsb::Format(L" %d", V(n == 0 ? 0 : 1)));
}
