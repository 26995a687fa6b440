// CPencilMt: the freehand tool the user picks: freehand strokes with the
// line defaults, its smoothness slider and the curve commands on the
// context toolbar.
#pragma once

#include "tools/line/FreehandMt.h"

class CPencilMt : public CFreehandMt
{
    DECLARE_DYNCREATE(CPencilMt)
public:
    CPencilMt() = default;
    void FillContextToolbarIds() override;
};
