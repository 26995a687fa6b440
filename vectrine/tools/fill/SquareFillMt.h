// CSquareFillMt: the editor of square fills: the parallelogram about the
// centre through both axis ends.
#pragma once

#include "tools/fill/AxesFillMt.h"

class CSquareFillMt : public CAxesFillMt
{
    DECLARE_DYNAMIC(CSquareFillMt)
public:
    CSquareFillMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill) : CAxesFillMt(pOwner, fill) {}
};
