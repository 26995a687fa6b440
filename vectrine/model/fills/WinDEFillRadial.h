// Rings around the centre out to the edge point.
#pragma once

#include "model/fills/WinDEFillGradient.h"

class WinDEFillRadial : public WinDEFillGradient
{
    DECLARE_SERIAL(WinDEFillRadial)
public:
    WinDEFillRadial();

protected:
    void RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const int* positions, int count) override;
    void GetSwatchPoints(int width, int height, CPoint* points) const override;
};
