// CQuickShapeDoubleArrow: the arrow pointing up and down (kind 4).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeDoubleArrow : public CQuickShapeInfo
{
public:
    CQuickShapeDoubleArrow();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeDoubleArrow; }
    void GetLabel(CString& out, int n) const override;
};
