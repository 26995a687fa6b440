// CQuickShapeThermo: the thermometer with its mercury and scale (kind 22).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeThermo : public CQuickShapeInfo
{
public:
    CQuickShapeThermo();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeThermo; }
    void GetLabel(CString& out, int n) const override;
};
