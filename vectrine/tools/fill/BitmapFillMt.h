// CBitmapFillMt: the editor of bitmap fills: the tile's origin and axes.
// New tiles keep the picture's proportions; with Ctrl they come in whole
// eighths of the object. Dragging the B end leaves A unless Shift is held.
#pragma once

#include "tools/fill/AxesFillMt.h"

class CBitmapFillMt : public CAxesFillMt
{
    DECLARE_DYNAMIC(CBitmapFillMt)
public:
    CBitmapFillMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill) : CAxesFillMt(pOwner, fill) {}

    bool KeepsBitmapAspect() const override { return true; }
    float GetAspectRatio() const override;
    void FillContextToolbarIds() override;
    void DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow) override;
    void GetFillBounds(CRect& rect) const override;

protected:
    bool TurnsAWithB() const override { return false; }
};
