// Levels along the line from the start point to the end point.
#pragma once

#include "model/transparency/WinDETransGradient.h"

class WinDETransLinear : public WinDETransGradient
{
    DECLARE_SERIAL(WinDETransLinear)
public:
    WinDETransLinear();
    void SetFromRect(const CRect& rect) override;
protected:
    void RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* greys, const int* positions,
                    int count) override;
    void GetSwatchPoints(int width, int height, CPoint* points) const override;
};
