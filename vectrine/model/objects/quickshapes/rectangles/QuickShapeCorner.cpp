/*
 * Labels the three percent sliders of kind 17. The index n follows the order of kCornerHandles:
 * the first two labels are shares of half the width and half the height, and the third comes from
 * the Q2D corner measure.
 */
#include "model/objects/quickshapes/rectangles/QuickShapeCorner.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <Q2DQuickShapeMeasures.h>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kCornerHandles[] = {
    { IDS_QS_FRAME_WIDTH, CQuickShapeInfo::TrackTop, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_FRAME_HEIGHT, CQuickShapeInfo::TrackRight, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_FRAME_RADIUS, CQuickShapeInfo::TrackBottom, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

} // namespace

CQuickShapeCorner::CQuickShapeCorner() : CQuickShapeInfo(17, kCornerHandles, IDS_QS_KIND_CORNER) {}

void CQuickShapeCorner::GetLabel(CString& out, int n) const
{
    int value = 0;
    // The half is cut to whole units before MulDiv scales it, so a width of 101 counts as 50.
    if (n == 0)
        value = MulDiv(m_width / 2, V(0), M(0));
    else if (n == 1)
        value = MulDiv(m_height / 2, V(1), M(1));
    else
        value = Q2DQsCornerMeasure(GetHandles(), m_width, m_height).f;
    Label(out, n, qsb::Format(L" %1.3h", value));
}
