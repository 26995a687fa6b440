// CQuickShapeArrow: the arrow pointing up (kind 3).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

// Supplies the arrow's construction and label text, while slider conversion and handle storage
// stay in the base class.
class CQuickShapeArrow : public CQuickShapeInfo
{
public:
    CQuickShapeArrow();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeArrow; }
    void GetLabel(CString& out, int n) const override;
};
