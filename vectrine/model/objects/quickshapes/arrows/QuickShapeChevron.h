// CQuickShapeChevron: the chevron pointing right (kind 28).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

// Supplies the chevron's construction and label text, while slider conversion, handle storage and
// curve building stay in the base class.
class CQuickShapeChevron : public CQuickShapeInfo
{
public:
    CQuickShapeChevron();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeChevron; }
    void GetLabel(CString& out, int n) const override;
};
