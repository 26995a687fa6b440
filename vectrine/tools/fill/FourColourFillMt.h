// CFourColourFillMt: the editor of four-colour fills: handles on the origin
// P0, the axis ends P1 and P3 and the far corner P2 of the parallelogram.
// Dragging an axis end turns the other with it (with Ctrl, keeps their
// proportions and angle); dragging the far corner scales the parallelogram
// along its diagonal, keeping both axis directions (with Ctrl it moves
// freely). The corner colours have no key handles, so Delete does nothing.
#pragma once

#include "tools/fill/GradientFillMt.h"

class CFourColourFillMt : public CGradientFillMt
{
    DECLARE_DYNAMIC(CFourColourFillMt)
public:
    CFourColourFillMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill) : CGradientFillMt(pOwner, fill) {}

    bool IsValid() const override;
    void OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags) override;
    void DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow) override;
    void GetFillBounds(CRect& rect) const override;
    void GetSpreadHandles(std::vector<CPoint>& points) const override { points = GetControlPoints(); }
    // P0, P1, P2 (the far corner), P3; the fill keeps the far corner last.
    std::vector<CPoint> GetControlPoints() const override;
    void SetControlPoints(const std::vector<CPoint>& points) override;

protected:
    void GetShiftAnchor(CPoint& anchor, CPoint& p0) const override;
    bool DragControls(UINT flags, const CPoint& p0, CPoint p1, std::vector<CPoint>& controls) override;
};
