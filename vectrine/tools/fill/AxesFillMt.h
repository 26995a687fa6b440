// CAxesFillMt: what the editors of fills laid out by a centre C and two axis
// ends A and B share (elliptical, square, plasma and bitmap fills): key
// handles along C to A, then the B handle. Dragging A turns B with it (with
// Ctrl, B keeps the axes' proportions and angle instead); dragging the centre
// moves the whole fill.
#pragma once

#include "tools/fill/GradientFillMt.h"

class CAxesFillMt : public CGradientFillMt
{
    DECLARE_DYNAMIC(CAxesFillMt)
public:
    int HandleToKey(int handle) const override { return std::min(handle, GetKeyCount() - 1); }
    bool IsValid() const override;
    bool IsOnPath(const CPoint& layout, int tolerance) const override;
    int GetKeyPosition(const CPoint& layout) const override;
    void DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow) override;
    void GetFillBounds(CRect& rect) const override;
    void GetSpreadHandles(std::vector<CPoint>& points) const override;

protected:
    CAxesFillMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill) : CGradientFillMt(pOwner, fill) {}

    // Whether a drag of B turns A with it without Shift held.
    virtual bool TurnsAWithB() const { return true; }
    // The parallelogram C +- (A - C) +- (B - C), closed.
    static std::vector<CPoint> Parallelogram(const CPoint& c, const CPoint& a, const CPoint& b);

    void GetShiftAnchor(CPoint& anchor, CPoint& p0) const override;
    bool DragControls(UINT flags, const CPoint& p0, CPoint p1, std::vector<CPoint>& controls) override;
};
