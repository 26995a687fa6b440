// CQuickShapeDoubleArrow: the arrow pointing up and down (kind 4).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeDoubleArrow : public CQuickShapeInfo
{
public:
    CQuickShapeDoubleArrow();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeDoubleArrow; }
    void BuildCurves(Q2DPolyPolyCurve& out) const override;
    void GetLabel(CString& out, int n) const override;
};
