// CNullFillMt: the editor of fills without handles (no fill, solid colours,
// flat transparencies and kinds with no editor of their own): the press
// selects, nothing is drawn.
#pragma once

#include "tools/fill/FillSubMt.h"

class CNullFillMt : public CFillSubMt
{
    DECLARE_DYNAMIC(CNullFillMt)
public:
    CNullFillMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill) : CFillSubMt(pOwner, fill) {}

    bool IsNullEditor() const override { return true; }
    void OnPress(UINT, const CPoint&) override {}
    void FillContextToolbarIds() override;
    QuarnGDI::CFill* GetFillColour() const override;
    QuarnGDI::CFill* GetLineColour() const override;
    void GetFillBounds(CRect& rect) const override { rect.SetRectEmpty(); }
};
