// CImageMapRectMt: draws a rectangular hotspot by a drag, snapped like the
// drawing tools; the circle tool draws the ellipse inside the rectangle.
#pragma once

#include "tools/web/ImageMapMt.h"

class CImageMapRectMt : public CImageMapMt
{
    DECLARE_DYNCREATE(CImageMapRectMt)
public:
    CImageMapRectMt() = default;
    ~CImageMapRectMt() override = default;

    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    bool SetupSelectionBox(CSelectionBox& box) override;

    virtual void CreateHotspot(int spread, const CRect& rect);
    // The shape over the rectangle, in window pixels.
    virtual void DrawShape(CDC& dc, const CRect& rect);

    const CRect& GetRect() const { return m_rect; }

protected:
    bool LoadCursorId(UINT id, HCURSOR& cursor) const;

    int m_nSpread { 0 };
    CRect m_rect { 0, 0, 0, 0 };
};
