// CQuickShapePetal: the flower of petals drawn with cubics (kind 30).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapePetal : public CQuickShapeInfo
{
public:
    CQuickShapePetal();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapePetal; }
    void GetLabel(CString& out, int n) const override;
};
