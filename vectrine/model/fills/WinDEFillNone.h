// No fill: paints white and uses no colour.
#pragma once

#include "model/fills/WinDEFill.h"

class WinDEFillNone : public WinDEFill
{
    DECLARE_SERIAL(WinDEFillNone)
public:
    WinDEFillNone() : WinDEFill(FillKind_None) {}

    bool UsesColour(LPCTSTR) override { return false; }
    void Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache) override;
};
