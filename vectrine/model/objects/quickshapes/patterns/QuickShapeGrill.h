// CQuickShapeGrill: rows of vertical bars in one of nine patterns (kind 24).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeGrill : public CQuickShapeInfo
{
public:
    CQuickShapeGrill();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeGrill; }
    void GetLabel(CString& out, int n) const override;
};
