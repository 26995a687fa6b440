// The measures the arrow and the double arrow share: the thickness handle
// folds about its middle, the head's inner corners rise by the inset.
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

#include "Vectrine/QuickShapesRes.h"

#include <windows.h>

namespace QuickShapeBuild {

struct ArrowMeasure
{
    // headSpan is the height one head is measured from (all of it for the
    // arrow, half for the double arrow).
    ArrowMeasure(const CQuickShapeInfo& shape, int width, int headSpan)
    {
        const int m1 = shape.M(1), v1 = shape.V(1);
        const int thickness = v1 < m1 / 2 ? v1 : m1 - v1;
        a = MulDiv(width, thickness, m1);
        head = MulDiv(headSpan, shape.V(0), shape.M(0));
        inset = MulDiv(MulDiv(head, 2 * thickness, m1), shape.M(2) - shape.V(2), shape.M(2));
    }

    int a;      // from each side to the shaft
    int head;   // the head's height
    int inset;  // how far the head's inner corners rise above its base
};

inline const CQuickShapeInfo::HandleSpec kArrowHandles[] = {
    { IDS_QS_ARROW_HEIGHT, CQuickShapeInfo::TrackLeft, 1000, 300, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_ARROW_THICKNESS, CQuickShapeInfo::TrackBottom, 1000, 250, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_ARROW_INSET, CQuickShapeInfo::TrackRight, 1000, 500, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

} // namespace QuickShapeBuild
