// CQuickShapeCube: an oblique box: its outline and three inner edges (kind 15).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeCube : public CQuickShapeInfo
{
public:
    CQuickShapeCube();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeCube; }
    void GetLabel(CString& out, int n) const override;
};
