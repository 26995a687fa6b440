/*
 * Declares the grill's repetition and pattern handles and labels both with numbers that start at
 * 1.
 */
#include "model/objects/quickshapes/patterns/QuickShapeGrill.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kGrillHandles[] = {
    { IDS_QS_GRILL_REPETITIONS, CQuickShapeInfo::TrackTop, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 1 },
    { IDS_QS_GRILL_TYPE, CQuickShapeInfo::TrackBottom, QCUnit::Number, CQuickShapeInfo::Slider::Plain },
};

} // namespace

CQuickShapeGrill::CQuickShapeGrill() : CQuickShapeInfo(24, kGrillHandles, IDS_QS_KIND_GRILL) {}

void CQuickShapeGrill::GetLabel(CString& out, int n) const
{
    // Both values are stored from zero: 4 repetitions are held as 3, and pattern value 8 is shown
    // as 9. The second is read straight from the handle.
    Label(out, n, qsb::Format(L" %d", n == 0 ? V(0) + 1 : GetHandle(1).value + 1));
}
