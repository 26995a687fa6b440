// Elliptical rings around the centre, the axes ending at the second and third points.
#pragma once

#include "model/fills/WinDEFillGradient.h"

class WinDEFillEllipse : public WinDEFillGradient
{
    DECLARE_SERIAL(WinDEFillEllipse)
public:
    WinDEFillEllipse();

protected:
    void RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const int* positions, int count) override;
};
