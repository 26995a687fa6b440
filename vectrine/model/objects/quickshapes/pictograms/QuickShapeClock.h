// CQuickShapeClock: the clock face with its hands (kind 14).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeClock : public CQuickShapeInfo
{
public:
    CQuickShapeClock();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeClock; }
    void GetLabel(CString& out, int n) const override;
};
