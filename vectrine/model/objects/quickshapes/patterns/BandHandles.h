// What the zigzag and the wave share of their handles: the table and the
// labels (the band itself is the geometry library's).
#pragma once

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace QuickShapeBuild {

// The handles of both bands (their maxima are the geometry library's).
inline const CQuickShapeInfo::HandleSpec kBandHandles[] = {
    { IDS_QS_ZIGZAG_PEAKS, CQuickShapeInfo::TrackTop, QCUnit::Number, CQuickShapeInfo::Slider::Peaks },
    { IDS_QS_ZIGZAG_TOP, CQuickShapeInfo::TrackLeft, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_ZIGZAG_BOTTOM, CQuickShapeInfo::TrackRight, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

inline void BandLabel(const CQuickShapeInfo& shape, CString& out, int n, CString name)
{
    const int h = shape.GetHeight();
    if (n == 0)
        out = name + Format(L" %d", shape.V(0) / 2 + 1);
    else if (n == 1)
        out = name + Format(L" %v", MulDiv(h, shape.V(1), shape.M(1)));
    else
        out = name + Format(L" %v", h - MulDiv(h, shape.V(2), shape.M(2)));
}

} // namespace QuickShapeBuild
