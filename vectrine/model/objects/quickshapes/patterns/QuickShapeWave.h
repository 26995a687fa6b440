// CQuickShapeWave: the wave band of cubic half-waves (kind 8).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeWave : public CQuickShapeInfo
{
public:
    CQuickShapeWave();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeWave; }
    void GetLabel(CString& out, int n) const override;
};
