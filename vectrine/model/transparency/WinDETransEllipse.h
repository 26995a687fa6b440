// Levels in elliptical rings, the axes ending at the second and third points.
#pragma once

#include "model/transparency/WinDETransGradient.h"

class WinDETransEllipse : public WinDETransGradient
{
    DECLARE_SERIAL(WinDETransEllipse)
public:
    WinDETransEllipse();

protected:
    void RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* greys, const int* positions,
                    int count) override;

};
