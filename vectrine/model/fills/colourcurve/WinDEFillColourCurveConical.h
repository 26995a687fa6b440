// Colours round the centre: the first stop along the direction, the last behind the centre. Stops blend along transfer curves.
#pragma once

#include "model/fills/colourcurve/WinDEFillColourCurve.h"

class WinDEFillColourCurveConical : public WinDEFillColourCurve
{
    DECLARE_SERIAL(WinDEFillColourCurveConical)
public:
    WinDEFillColourCurveConical();

protected:
    void RenderCurves(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const CColourCurve* curves, int count) override;
    void GetSwatchPoints(int width, int height, CPoint* points) const override;
};
