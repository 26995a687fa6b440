/*
 * Labels the three percent sliders of kind 19 from one Q2D cross measure, which is worked out from
 * the current handles and size at each call. The index n follows the order of kCrossHandles.
 */
#include "model/objects/quickshapes/rectangles/QuickShapeCross.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <Q2DQuickShapeMeasures.h>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kCrossHandles[] = {
    { IDS_QS_FRAME_WIDTH, CQuickShapeInfo::TrackBottom, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_FRAME_HEIGHT, CQuickShapeInfo::TrackRight, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_FRAME_RADIUS, CQuickShapeInfo::TrackTop, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

} // namespace

CQuickShapeCross::CQuickShapeCross() : CQuickShapeInfo(19, kCrossHandles, IDS_QS_KIND_CROSS) {}

void CQuickShapeCross::GetLabel(CString& out, int n) const
{
    const Q2DQsCrossMeasure cross = Q2DQsCrossMeasure(GetHandles(), m_width, m_height);
    // Any n other than 0 and 1 gets the third value, the only one not doubled.
    const int value = n == 0 ? 2 * cross.p : n == 1 ? 2 * cross.q : cross.g;
    Label(out, n, qsb::Format(L" %1.3h", value));
}
