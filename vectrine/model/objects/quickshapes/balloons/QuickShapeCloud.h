// CQuickShapeCloud: the cloud of bulges round an ellipse (kind 27).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeCloud : public CQuickShapeInfo
{
public:
    CQuickShapeCloud();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeCloud; }
    void GetLabel(CString& out, int n) const override;
};
