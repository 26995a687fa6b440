// CQuickShapeMoon: a crescent between two half ellipses (kind 23).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeMoon : public CQuickShapeInfo
{
public:
    CQuickShapeMoon();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeMoon; }
    void BuildCurves(Q2DPolyPolyCurve& out) const override;
    void GetLabel(CString& out, int n) const override;
};
