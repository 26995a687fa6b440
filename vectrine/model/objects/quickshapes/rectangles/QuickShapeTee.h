// CQuickShapeTee: a bar across the top with a centred stem (kind 18).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeTee : public CQuickShapeInfo
{
public:
    CQuickShapeTee();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeTee; }
    void GetLabel(CString& out, int n) const override;
};
