// Levels in rings around the centre out to the edge point.
#pragma once

#include "model/transparency/WinDETransGradient.h"

class WinDETransRadial : public WinDETransGradient
{
    DECLARE_SERIAL(WinDETransRadial)
public:
    WinDETransRadial();

protected:
    void RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* greys, const int* positions,
                    int count) override;
    void GetSwatchPoints(int width, int height, CPoint* points) const override;
};
