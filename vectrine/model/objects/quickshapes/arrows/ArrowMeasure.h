// The handles the arrow and the double arrow share; their measures are the
// geometry library's (Q2DQsArrowMeasure).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

#include "Vectrine/QuickShapesRes.h"

namespace QuickShapeBuild {

inline const CQuickShapeInfo::HandleSpec kArrowHandles[] = {
    { IDS_QS_ARROW_HEIGHT, CQuickShapeInfo::TrackLeft, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_ARROW_THICKNESS, CQuickShapeInfo::TrackBottom, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_ARROW_INSET, CQuickShapeInfo::TrackRight, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

} // namespace QuickShapeBuild
