// CImageMapPolygonMt: draws a hotspot polygon point by point. A drag gives
// the first side, each click a further point, and a second click on the
// same place (or a double click) closes it.
#pragma once

#include "tools/web/ImageMapMt.h"

#include <Q2DArrayPoint.h>

class CImageMapPolygonMt : public CImageMapMt
{
    DECLARE_DYNCREATE(CImageMapPolygonMt)
public:
    CImageMapPolygonMt() = default;
    ~CImageMapPolygonMt() override = default;

    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void OnLButtonDblClk(CVectrineView* pView, UINT flags, const CPoint& window) override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragClick(UINT flags) override;
    bool IsClickDrag() const override { return m_nHitCode != HitNothing; }
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    bool SetupSelectionBox(CSelectionBox& box) override;

    // The points so far, in layout units; the last one follows the pointer.
    const Q2DArrayPoint& GetPoints() const { return m_points; }

private:
    Q2DArrayPoint m_points;
    int m_nSpread { 0 };
};
