// CCurveMtLine: the curve tool's straight mode: each segment is a straight
// line to the release point.
#pragma once

#include "tools/line/CurveMtHelper.h"

class CCurveMtLine : public CCurveMtHelper
{
public:
    using CCurveMtHelper::CCurveMtHelper;

    int GetMode() const override { return ModeLine; }
    void AddSegment(const CPoint& press, const CPoint& current, Q2DCurve& curve) const override;
    void FixClosing(INT_PTR last, Q2DCurve& curve) const override;
};
