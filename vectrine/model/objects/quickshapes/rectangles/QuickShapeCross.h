// CQuickShapeCross: a plus sign with rounded inner corners (kind 19).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeCross : public CQuickShapeInfo
{
public:
    CQuickShapeCross();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeCross; }
    void GetLabel(CString& out, int n) const override;
};
