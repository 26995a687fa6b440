// The band the zigzag and the wave share: k steps across the width, the
// upper edge dipping to t + p at even steps and the lower edge rising to
// t + q at odd steps.
#pragma once

#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <vector>

namespace QuickShapeBuild {

struct Band
{
    Band(const CQuickShapeInfo& shape, const Box& k)
    {
        steps = shape.V(0) + 1;
        step = k.W / steps;
        const int p = MulDiv(k.H, shape.V(1), shape.M(1));
        const int q = MulDiv(k.H, shape.V(2), shape.M(2));
        for (int j = 0; j <= steps; ++j)
            upper.emplace_back(k.l + j * step, j % 2 == 0 ? k.t + p : k.t);
        for (int j = steps; j >= 0; --j)
            lower.emplace_back(k.l + j * step, j % 2 == 0 ? k.b : k.t + q);
    }

    int steps;
    int step;
    std::vector<CPoint> upper;  // left to right
    std::vector<CPoint> lower;  // right to left
};

// The handles of both bands; only the maximum of the peaks differs.
inline CQuickShapeInfo::HandleSpec BandHandle(int n, int peaksMaximum)
{
    using Slider = CQuickShapeInfo::Slider;
    switch (n) {
    case 0:
        return { IDS_QS_ZIGZAG_PEAKS, CQuickShapeInfo::TrackTop, peaksMaximum, 3, QCUnit::Number, Slider::Peaks, 0, true };
    case 1:
        return { IDS_QS_ZIGZAG_TOP, CQuickShapeInfo::TrackLeft, 1000, 500, QCUnit::Percent, Slider::Percent };
    default:
        return { IDS_QS_ZIGZAG_BOTTOM, CQuickShapeInfo::TrackRight, 1000, 500, QCUnit::Percent, Slider::Percent };
    }
}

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
