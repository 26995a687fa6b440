// CQuickShapeRectangle: the rectangle with rounded or scooped corners (kind 0).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeRectangle : public CQuickShapeInfo
{
public:
    CQuickShapeRectangle();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeRectangle; }
    void GetLabel(CString& out, int n) const override;
};
