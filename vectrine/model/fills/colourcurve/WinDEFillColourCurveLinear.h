// A ramp along the line from the start point to the end point. Stops blend along transfer curves.
#pragma once

#include "model/fills/colourcurve/WinDEFillColourCurve.h"

class WinDEFillColourCurveLinear : public WinDEFillColourCurve
{
    DECLARE_SERIAL(WinDEFillColourCurveLinear)
public:
    WinDEFillColourCurveLinear();
    void SetFromRect(const CRect& rect) override;
    // Also takes a plain linear fill: its stops and points, as a ramp of straight curves.
    void CopyFrom(const WinDEFill& other) override;

protected:
    void RenderCurves(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const CColourCurve* curves, int count) override;
    void GetSwatchPoints(int width, int height, CPoint* points) const override;
};
