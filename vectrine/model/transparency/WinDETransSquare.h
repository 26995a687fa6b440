// Levels in nested squares around the centre, framed by the two axes.
#pragma once

#include "model/transparency/WinDETransGradient.h"

class WinDETransSquare : public WinDETransGradient
{
    DECLARE_SERIAL(WinDETransSquare)
public:
    WinDETransSquare();

protected:
    void RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* greys, const int* positions,
                    int count) override;

};
