// Colours round the centre: the first stop along the direction, the last behind the centre.
#pragma once

#include "model/fills/WinDEFillGradient.h"

class WinDEFillConical : public WinDEFillGradient
{
    DECLARE_SERIAL(WinDEFillConical)
public:
    WinDEFillConical();

protected:
    void RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const int* positions, int count) override;
    void GetSwatchPoints(int width, int height, CPoint* points) const override;
};
