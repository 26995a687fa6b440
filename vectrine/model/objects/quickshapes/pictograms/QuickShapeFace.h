// CQuickShapeFace: the face whose mouth goes from sad to happy (kind 9).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeFace : public CQuickShapeInfo
{
public:
    CQuickShapeFace();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeFace; }
    void GetLabel(CString& out, int n) const override;
};
