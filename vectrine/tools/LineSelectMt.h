// CLineSelectMt: the pointer tool of curves and lines, which also shows and
// moves their nodes.
#pragma once

#include "tools/SelectMt.h"

class CLineSelectMt : public CSelectMt
{
    DECLARE_DYNCREATE(CLineSelectMt)
public:
    CLineSelectMt() = default;
};
