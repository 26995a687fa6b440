// CQuickShapeSpiral: the spiral of tapering arms (kind 6).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeSpiral : public CQuickShapeInfo
{
public:
    CQuickShapeSpiral();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeSpiral; }
    void GetLabel(CString& out, int n) const override;
};
