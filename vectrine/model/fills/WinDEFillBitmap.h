// A shared picture of the bitmap table laid over the object as an endless
// tile, optionally recoloured through the stops by luminance.
#pragma once

#include "model/fills/WinDEFillBitmapOf.h"
#include "model/fills/WinDEFillGradient.h"

class WinDEFillBitmap : public WinDEFillBitmapOf<WinDEFillGradient>
{
    DECLARE_SERIAL(WinDEFillBitmap)
public:
    WinDEFillBitmap();

protected:
    void Colourise(Kernel::CBaseBitmap* bitmap) override;
};
