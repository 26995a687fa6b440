// Three corner levels blended over a triangle.
#pragma once

#include "model/transparency/WinDETransGradient.h"

class WinDETransThreeColour : public WinDETransGradient
{
    DECLARE_SERIAL(WinDETransThreeColour)
public:
    // 0, 0 and 255 at 0, 50 and 100.
    WinDETransThreeColour();

    // Graded part, the three corners; streams of version 12 or below then
    // give the three levels as bytes.
    void Serialize(CArchive& ar) override;
    // The rectangle's left bottom, right bottom and left top.
    void SetFromRect(const CRect& rect) override;

protected:
    // The preview always tiles with mirroring.
    void RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* greys, const int* positions,
                    int count) override;
    void GetSwatchPoints(int width, int height, CPoint* points) const override;
};
