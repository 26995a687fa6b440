// CSelectMt: the pointer tool: selects, moves and transforms objects.
#pragma once

#include "tools/BaseMt.h"

class CSelectMt : public CBaseMt
{
    DECLARE_DYNCREATE(CSelectMt)
public:
    CSelectMt() = default;
};
