// CQuickShapeSpeech: the speech balloon with a pointed tail (kind 20).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

class CQuickShapeSpeech : public CQuickShapeInfo
{
public:
    CQuickShapeSpeech();

    CQuickShapeInfo* CreateNew() const override { return new CQuickShapeSpeech; }
    void GetLabel(CString& out, int n) const override;
};
