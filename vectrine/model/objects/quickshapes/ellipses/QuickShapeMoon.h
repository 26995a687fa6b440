// CQuickShapeMoon: a crescent between two half ellipses (kind 23).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeMoon : public CQuickShapeInfo
{
public:
    CQuickShapeMoon();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeMoon; }
    void GetLabel(CString& out, int n) const override;
};
