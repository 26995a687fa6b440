// CQuickShapeCylinder: an upright cylinder: silhouette and the front rim of
// the top (kind 16).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeCylinder : public CQuickShapeInfo
{
public:
    CQuickShapeCylinder();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeCylinder; }
    void GetLabel(CString& out, int n) const override;
};
