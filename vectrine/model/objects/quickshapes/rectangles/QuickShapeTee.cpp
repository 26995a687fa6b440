/*
 * Labels the three percent sliders of kind 18 from one Q2D tee measure, which is worked out from
 * the current handles and size at each call. The index n follows the order of kTeeHandles.
 */
#include "model/objects/quickshapes/rectangles/QuickShapeTee.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <Q2DQuickShapeMeasures.h>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kTeeHandles[] = {
    { IDS_QS_FRAME_WIDTH, CQuickShapeInfo::TrackBottom, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_FRAME_HEIGHT, CQuickShapeInfo::TrackRight, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_FRAME_RADIUS, CQuickShapeInfo::TrackTop, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

} // namespace

CQuickShapeTee::CQuickShapeTee() : CQuickShapeInfo(18, kTeeHandles, IDS_QS_KIND_TEE) {}

void CQuickShapeTee::GetLabel(CString& out, int n) const
{
    const Q2DQsTeeMeasure tee = Q2DQsTeeMeasure(GetHandles(), m_width, m_height);
    // Only the first value is doubled; any n other than 0 and 1 gets the third.
    const int value = n == 0 ? 2 * tee.d : n == 1 ? tee.c : tee.g;
    Label(out, n, qsb::Format(L" %1.3h", value));
}
