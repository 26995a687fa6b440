// The bitmap fill recoloured along the stops' transfer curves.
#pragma once

#include "model/fills/WinDEFillBitmapOf.h"
#include "model/fills/colourcurve/WinDEFillColourCurve.h"

class WinDEFillColourCurveBitmap : public WinDEFillBitmapOf<WinDEFillColourCurve>
{
    DECLARE_SERIAL(WinDEFillColourCurveBitmap)
public:
    WinDEFillColourCurveBitmap();

protected:
    void Colourise(Kernel::CBaseBitmap* bitmap) override;
};
