// CQuickShapeDonut: a ring, or a sector of a ring (kind 10).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeDonut : public CQuickShapeInfo
{
public:
    CQuickShapeDonut();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeDonut; }
    void GetLabel(CString& out, int n) const override;
};
