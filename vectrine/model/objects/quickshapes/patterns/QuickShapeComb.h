// CQuickShapeComb: the open comb of teeth standing on a back (kind 12).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeComb : public CQuickShapeInfo
{
public:
    CQuickShapeComb();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeComb; }
    void GetLabel(CString& out, int n) const override;
};
