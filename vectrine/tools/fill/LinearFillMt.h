// CLinearFillMt: the editor of linear fills: one handle per key along the
// segment from the start S to the end E.
#pragma once

#include "tools/fill/GradientFillMt.h"

class CLinearFillMt : public CGradientFillMt
{
    DECLARE_DYNAMIC(CLinearFillMt)
public:
    CLinearFillMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill) : CGradientFillMt(pOwner, fill) {}

    bool IsValid() const override;
    bool IsOnPath(const CPoint& layout, int tolerance) const override;
    int GetKeyPosition(const CPoint& layout) const override;
    CPoint GetCtrlAnchor(const CRect& rect) const override { return CPoint(rect.left, rect.CenterPoint().y); }
    void DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow) override;
    void GetFillBounds(CRect& rect) const override;
    void GetSpreadHandles(std::vector<CPoint>& points) const override;

protected:
    void GetShiftAnchor(CPoint& anchor, CPoint& p0) const override;
    bool DragControls(UINT flags, const CPoint& p0, CPoint p1, std::vector<CPoint>& controls) override;
};
