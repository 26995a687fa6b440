// CRadialFillMt: the editor of radial fills: key handles along the radius
// from the centre C to the rim point A; dragging the centre moves the whole
// fill.
#pragma once

#include "tools/fill/EllipticalFillMt.h"

class CRadialFillMt : public CEllipticalFillMt
{
    DECLARE_DYNAMIC(CRadialFillMt)
public:
    CRadialFillMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill) : CEllipticalFillMt(pOwner, fill) {}

    void GetSpreadHandles(std::vector<CPoint>& points) const override;

protected:
    void GetShiftAnchor(CPoint& anchor, CPoint& p0) const override;
    bool DragControls(UINT flags, const CPoint& p0, CPoint p1, std::vector<CPoint>& controls) override;
};
