// CQuickShapeGrid: the rectangle divided into rows and columns (kind 11).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeGrid : public CQuickShapeInfo
{
public:
    CQuickShapeGrid();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeGrid; }
    void GetLabel(CString& out, int n) const override;
};
