// CQuickShapeWeb: the spider's web of rings and spokes, open lines only
// (kind 25).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeWeb : public CQuickShapeInfo
{
public:
    CQuickShapeWeb();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeWeb; }
    void GetLabel(CString& out, int n) const override;
};
