// Levels swept around the centre from the direction point.
#pragma once

#include "model/transparency/WinDETransGradient.h"

class WinDETransConical : public WinDETransGradient
{
    DECLARE_SERIAL(WinDETransConical)
public:
    WinDETransConical();

protected:
    void RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* greys, const int* positions,
                    int count) override;
    void GetSwatchPoints(int width, int height, CPoint* points) const override;
};
