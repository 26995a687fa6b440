// CQuickShapeTear: the tear drop with a movable tail (kind 26).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeTear : public CQuickShapeInfo
{
public:
    CQuickShapeTear();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeTear; }
    void GetLabel(CString& out, int n) const override;
};
