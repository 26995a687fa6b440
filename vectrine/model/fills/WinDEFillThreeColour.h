// Three corner colours blended over a triangle: stop i is the colour of
// corner i.
#pragma once

#include "model/fills/WinDEFillGradient.h"

class WinDEFillThreeColour : public WinDEFillGradient
{
    DECLARE_SERIAL(WinDEFillThreeColour)
public:
    // Magenta, yellow and cyan at 0, 50 and 100.
    WinDEFillThreeColour();

    // The rectangle's left bottom, right bottom and left top.
    void SetFromRect(const CRect& rect) override;
    void CopyFrom(const WinDEFill& other) override;
    bool IsEqual(const WinDEFill& other) const override;

    bool GetInvertedTiling() const { return m_inverted != 0; }
    void SetInvertedTiling(bool inverted) { m_inverted = inverted; }

protected:
    void RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const int* positions,
                    int count) override;
    void GetSwatchPoints(int width, int height, CPoint* points) const override;
    // The three corners, then the flag.
    void SerializeGeometry(CArchive& ar) override;

private:
    LONG m_inverted { 0 };
};
