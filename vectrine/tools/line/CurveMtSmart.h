// CCurveMtSmart: the curve tool's smart mode: each segment is a cubic to
// the release point whose new node is smart, its handles placed by the
// curve library.
#pragma once

#include "tools/line/CurveMtHelper.h"

class CCurveMtSmart : public CCurveMtHelper
{
public:
    using CCurveMtHelper::CCurveMtHelper;

    int GetMode() const override { return ModeSmart; }
    void AddSegment(const CPoint& press, const CPoint& current, Q2DCurve& curve) const override;
    void FixClosing(INT_PTR last, Q2DCurve& curve) const override;
};
