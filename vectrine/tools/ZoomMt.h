// CZoomMt: a click zooms in by half again (Shift: out by a third), a dragged
// rectangle fills the window (Shift: the window shrinks into it), a double
// click fits the page. The zooms are commands sent to the main window, so
// the print preview's zoom tool sends its own.
#pragma once

#include "tools/BaseMt.h"

class CZoomMt : public CBaseMt
{
    DECLARE_DYNCREATE(CZoomMt)
public:
    CZoomMt();

    void SetZoomCommands(UINT zoomIn, UINT zoomOut, UINT doubleClick);
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnDragEnd(UINT flags) override;
    void OnDoubleClick(const CPoint& layout) override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    virtual void SendZoomCommand(bool zoomIn);

    // The zoom (1 = 100 %) a click gives, and the one a rectangle gives.
    double GetClickZoom(bool zoomIn) const;
    double GetZoomForRect(const CRect& layout, bool zoomIn) const;

private:
    UINT m_nZoomIn;
    UINT m_nZoomOut;
    UINT m_nDoubleClick;
};
