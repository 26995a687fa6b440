// CConicalFillMt: the editor of conical fills: the centre C, the angle
// point A, a handle per middle key on the circle through A (turned from A
// by the key's position, half a turn for the last key) and a mirror handle
// opposite A, which moves A the other way. Key positions are angles from
// C->A, the same on either side.
#pragma once

#include "tools/fill/GradientFillMt.h"

class CConicalFillMt : public CGradientFillMt
{
    DECLARE_DYNAMIC(CConicalFillMt)
public:
    CConicalFillMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill) : CGradientFillMt(pOwner, fill) {}

    int HandleToKey(int handle) const override { return handle > 0 ? handle - 1 : 0; }
    bool IsValid() const override;
    bool IsOnPath(const CPoint& layout, int tolerance) const override;
    int GetKeyPosition(const CPoint& layout) const override;
    void DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow) override;
    void GetFillBounds(CRect& rect) const override;
    void GetSpreadHandles(std::vector<CPoint>& points) const override;
    // The position (0..10000) of a spread point: its angle from C->A, folded.
    static int AnglePosition(const CPoint& c, const CPoint& a, const CPoint& point);

protected:
    void GetShiftAnchor(CPoint& anchor, CPoint& p0) const override;
    bool DragControls(UINT flags, const CPoint& p0, CPoint p1, std::vector<CPoint>& controls) override;
};
