/*
 * Supplies the handle table for the thought balloon and turns each handle's stored value into
 * label text through the base class's Label.
 */
#include "model/objects/quickshapes/balloons/QuickShapeThought.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

// Row order fixes the n that GetLabel tests: 0 is the distance, 1 the bulges.
const CQuickShapeInfo::HandleSpec kThoughtHandles[] = {
    { IDS_QS_BALLOON_DISTANCE, CQuickShapeInfo::TrackBottom, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_THOUGHT_BULGES, CQuickShapeInfo::TrackTop, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 5 },
};

} // namespace

CQuickShapeThought::CQuickShapeThought() : CQuickShapeInfo(21, kThoughtHandles, IDS_QS_KIND_THOUGHT) {}

void CQuickShapeThought::GetLabel(CString& out, int n) const
{
    // A width of 2000 with V(0) = 250 and M(0) = 1000 gives 500; the 5 added to V(1) repeats the
    // offset in the table, so both must change together.
    if (n == 0)
        Label(out, n, qsb::Format(L" %1.3h", MulDiv(m_width, V(0), M(0))));
    else
        Label(out, n, qsb::Format(L" %d", V(1) + 5));
}
