// Rings around the centre out to the edge point. Stops blend along transfer curves.
#pragma once

#include "model/fills/colourcurve/WinDEFillColourCurve.h"

class WinDEFillColourCurveRadial : public WinDEFillColourCurve
{
    DECLARE_SERIAL(WinDEFillColourCurveRadial)
public:
    WinDEFillColourCurveRadial();

protected:
    void RenderCurves(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const CColourCurve* curves, int count) override;
    void GetSwatchPoints(int width, int height, CPoint* points) const override;
};
