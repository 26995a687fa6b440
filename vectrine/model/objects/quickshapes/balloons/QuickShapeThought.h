// CQuickShapeThought: the thought balloon: a cloud and three bubbles (kind 21).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeThought : public CQuickShapeInfo
{
public:
    CQuickShapeThought();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeThought; }
    void GetLabel(CString& out, int n) const override;
};
