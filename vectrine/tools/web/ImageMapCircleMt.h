// CImageMapCircleMt: draws a round (elliptical) hotspot inside the dragged
// rectangle.
#pragma once

#include "tools/web/ImageMapRectMt.h"

class CImageMapCircleMt : public CImageMapRectMt
{
    DECLARE_DYNCREATE(CImageMapCircleMt)
public:
    CImageMapCircleMt() = default;
    ~CImageMapCircleMt() override = default;

    void CreateHotspot(int spread, const CRect& rect) override;
    void DrawShape(CDC& dc, const CRect& rect) override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
};
