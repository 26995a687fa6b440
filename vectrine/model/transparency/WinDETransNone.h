// No transparency: fully opaque.
#pragma once

#include "model/transparency/WinDETrans.h"

class WinDETransNone : public WinDETrans
{
    DECLARE_SERIAL(WinDETransNone)
public:
    WinDETransNone() : WinDETrans(TransKind_None) {}
    // Black: opaque everywhere.
    void Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache) override;
};
