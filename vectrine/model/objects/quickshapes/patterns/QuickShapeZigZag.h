// CQuickShapeZigZag: the zigzag band (kind 7).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeZigZag : public CQuickShapeInfo
{
public:
    CQuickShapeZigZag();

    // Returns a default shape, not a copy of this one's handle values; the caller owns it.
    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeZigZag; }
    void GetLabel(CString& out, int n) const override;
};
