// CQuickShapeHeart: the heart (kind 13).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeHeart : public CQuickShapeInfo
{
public:
    CQuickShapeHeart();

    // Starts from the constructor's defaults, not from this heart's handle; the caller must delete
    // the result.
    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeHeart; }
    void GetLabel(CString& out, int n) const override;
};
