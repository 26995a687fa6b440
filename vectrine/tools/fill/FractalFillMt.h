// CFractalFillMt: the editor of plasma fills: the tile's centre and axes,
// and the plasma's grain, seed and size on the context toolbar. Dragging the
// B end leaves A unless Shift is held.
#pragma once

#include "tools/fill/AxesFillMt.h"

class CFractalFillMt : public CAxesFillMt
{
    DECLARE_DYNAMIC(CFractalFillMt)
public:
    CFractalFillMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill) : CAxesFillMt(pOwner, fill) {}

    void FillContextToolbarIds() override;
    // The Grain, Seed and Size sliders.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    virtual bool IsPlasma() const { return true; }
    // A slider's value for the grain, seed or size (ids ID_PLASMA_...).
    void SetPlasmaValue(UINT id, double value);
    int GetPlasmaValue(UINT id) const;

protected:
    bool TurnsAWithB() const override { return false; }
};
