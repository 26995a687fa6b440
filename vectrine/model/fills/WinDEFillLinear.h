// A ramp along the line from the start point to the end point.
#pragma once

#include "model/fills/WinDEFillGradient.h"

class WinDEFillLinear : public WinDEFillGradient
{
    DECLARE_SERIAL(WinDEFillLinear)
public:
    WinDEFillLinear();
    void SetFromRect(const CRect& rect) override;
    // The stops and both points of another linear fill.
    void CopyGeometryAndStops(const WinDEFillLinear& from);

protected:
    void RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const int* positions, int count) override;
    void GetSwatchPoints(int width, int height, CPoint* points) const override;
};
