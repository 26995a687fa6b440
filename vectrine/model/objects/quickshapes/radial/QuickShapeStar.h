// CQuickShapeStar: the star of outer and minor tips with inner points
// between (kind 5).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeStar : public CQuickShapeInfo
{
public:
    CQuickShapeStar();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeStar; }
    void GetLabel(CString& out, int n) const override;
};
