// CQuickShapePolygon: the regular polygon of 3 to 30 sides (kind 2).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapePolygon : public CQuickShapeInfo
{
public:
    CQuickShapePolygon();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapePolygon; }
    void GetLabel(CString& out, int n) const override;
};
