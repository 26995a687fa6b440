// CQuickShapeSelectMt: the pointer tool of QuickShapes, which also shows and
// drags their adjustment handles.
#pragma once

#include "tools/SelectMt.h"

class CQuickShapeSelectMt : public CSelectMt
{
    DECLARE_DYNCREATE(CQuickShapeSelectMt)
public:
    CQuickShapeSelectMt() = default;
};
