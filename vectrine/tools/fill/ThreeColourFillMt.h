// CThreeColourFillMt: the editor of three-colour fills: a handle on each
// corner of the triangle. Dragging a corner turns the third about the first
// with it (with Ctrl, keeps the corners' proportions and angle); the corner
// colours have no key handles, so Delete does nothing.
#pragma once

#include "tools/fill/GradientFillMt.h"

class CThreeColourFillMt : public CGradientFillMt
{
    DECLARE_DYNAMIC(CThreeColourFillMt)
public:
    CThreeColourFillMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill) : CGradientFillMt(pOwner, fill) {}

    bool IsValid() const override;
    void OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags) override;
    void DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow) override;
    void GetFillBounds(CRect& rect) const override;
    void GetSpreadHandles(std::vector<CPoint>& points) const override { points = GetControlPoints(); }

protected:
    void GetShiftAnchor(CPoint& anchor, CPoint& p0) const override;
    bool DragControls(UINT flags, const CPoint& p0, CPoint p1, std::vector<CPoint>& controls) override;
};
