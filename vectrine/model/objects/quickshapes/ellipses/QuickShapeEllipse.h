// CQuickShapeEllipse: the ellipse with an optional pie cut (kind 1).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeEllipse : public CQuickShapeInfo
{
public:
    CQuickShapeEllipse();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeEllipse; }
    void GetLabel(CString& out, int n) const override;
};
