// Four corner colours blended bilinearly over a parallelogram: stop i is
// the colour of corner i in the order first corner, corner along the first
// axis, opposite corner, corner along the second axis.
#pragma once

#include "model/fills/WinDEFillGradient.h"

class WinDEFillFourColour : public WinDEFillGradient
{
    DECLARE_SERIAL(WinDEFillFourColour)
public:
    // Red, green, blue and yellow at 0, 33, 67 and 100.
    WinDEFillFourColour();

    // The four corners of the rectangle, the first at its left bottom.
    void SetFromRect(const CRect& rect) override;
    void CopyFrom(const WinDEFill& other) override;
    // Stops, all four corners and the flag.
    bool IsEqual(const WinDEFill& other) const override;

    // First corner, along the first axis, along the second axis, opposite.
    void GetCorners(CPoint& c0, CPoint& c1, CPoint& c2, CPoint& c3) const;
    void SetCorners(const CPoint& c0, const CPoint& c1, const CPoint& c2, const CPoint& c3);
    bool GetInvertedTiling() const { return m_inverted != 0; }
    void SetInvertedTiling(bool inverted) { m_inverted = inverted; }

protected:
    void RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const int* positions,
                    int count) override;
    void GetSwatchPoints(int width, int height, CPoint* points) const override;
    // The corners in the order first, along the second axis, opposite,
    // along the first axis; then the flag.
    void SerializeGeometry(CArchive& ar) override;

private:
    LONG m_inverted { 0 };
};
