// CQuickShapeBadge: the shield with one of five top edges (kind 29).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeBadge : public CQuickShapeInfo
{
public:
    CQuickShapeBadge();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeBadge; }
    void GetLabel(CString& out, int n) const override;
};
