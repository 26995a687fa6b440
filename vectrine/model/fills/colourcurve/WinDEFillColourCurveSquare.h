// Square rings around the centre, the axes ending at the second and third points. Stops blend along transfer curves.
#pragma once

#include "model/fills/colourcurve/WinDEFillColourCurve.h"

class WinDEFillColourCurveSquare : public WinDEFillColourCurve
{
    DECLARE_SERIAL(WinDEFillColourCurveSquare)
public:
    WinDEFillColourCurveSquare();

protected:
    void RenderCurves(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const CColourCurve* curves, int count) override;
};
