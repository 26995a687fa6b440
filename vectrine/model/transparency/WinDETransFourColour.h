// Four corner levels blended over a parallelogram.
#pragma once

#include "model/transparency/WinDETransGradient.h"

class WinDETransFourColour : public WinDETransGradient
{
    DECLARE_SERIAL(WinDETransFourColour)
public:
    // 255, 170, 85 and 0 at 0, 33, 67 and 100.
    WinDETransFourColour();

    // Graded part, the four corners in field order; streams of version 12
    // or below then give the four levels as bytes.
    void Serialize(CArchive& ar) override;
    // The rectangle's left bottom, right bottom, left top and right top.
    void SetFromRect(const CRect& rect) override;

    // First corner, along the first axis, along the second axis, opposite.
    void GetCorners(CPoint& c0, CPoint& c1, CPoint& c2, CPoint& c3) const;
    void SetCorners(const CPoint& c0, const CPoint& c1, const CPoint& c2, const CPoint& c3);

protected:
    // The preview always tiles with mirroring.
    void RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* greys, const int* positions,
                    int count) override;
    void GetSwatchPoints(int width, int height, CPoint* points) const override;
};
