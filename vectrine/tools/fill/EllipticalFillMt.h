// CEllipticalFillMt: the editor of elliptical fills: the ellipse about the
// centre through both axis ends.
#pragma once

#include "tools/fill/AxesFillMt.h"

class CEllipticalFillMt : public CAxesFillMt
{
    DECLARE_DYNAMIC(CEllipticalFillMt)
public:
    CEllipticalFillMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill) : CAxesFillMt(pOwner, fill) {}

    void DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow) override;
    void GetFillBounds(CRect& rect) const override;

protected:
    // The rim through A and B (a circle through A where there is no B).
    void GetRim(std::vector<CPoint>& points) const;
};
