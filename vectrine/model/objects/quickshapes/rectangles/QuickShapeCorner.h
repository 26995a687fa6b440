// CQuickShapeCorner: an L-shaped bracket whose arms run along the top and
// the left side (kind 17).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeCorner : public CQuickShapeInfo
{
public:
    CQuickShapeCorner();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeCorner; }
    void GetLabel(CString& out, int n) const override;
};
