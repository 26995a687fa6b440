// CSelectMt: the pointer tool. Selects by click and marquee, moves and
// copies the selection by dragging it, and resizes it with eight handles
// around its box. It follows the selection: when the selected objects ask
// for another pointer tool, that tool takes over.
#pragma once

#include "tools/BaseMt.h"

class CSelectMt : public CBaseMt
{
    DECLARE_DYNCREATE(CSelectMt)
public:
    // Handles, clockwise from the top-left corner.
    enum { HandleCount = 8 };
    // Hit code of a resize drag.
    enum { HitResize = 14 };

    CSelectMt() = default;
    ~CSelectMt() override = default;

    bool IsSelectTool() const override { return true; }
    void Activate(CVectrineView* pView) override;
    bool AdaptToSelection(CVectrineView* pView) override;
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void FillContextToolbarIds() override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;
    virtual void DrawHandleFrame(CSelection& selection, CDC& dc);
    virtual void DrawHandles(CSelection& selection, CDC& dc);

    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    bool SetupSelectionBox(CSelectionBox& box) override;

    // Handle positions in the selection's own coordinates and which of them
    // the box's size allows.
    static void GetHandlePositions(CSelection& selection, CPoint positions[HandleCount], bool enabled[HandleCount]);
    // The enabled handle within reach of the layout point, or -1.
    int HitTestHandle(const CPoint& layout);
    // Edge 0 top, 1 left, 2 right, 3 bottom.
    void SnapEdge(CRect& rect, int edge);
    static HCURSOR GetSizingCursor(int angle, int rotationHundredths);
    // The handle's number in the scale command's anchors.
    static int ScaleAnchorOf(int handle);

    int GetHandleIndex() const { return m_nHandle; }
    const Q2DLtGeneral& GetResizeTransform() const { return m_ltResize; }
    int GetScaleAnchor() const { return m_nScaleAnchor; }
    // The box the resize drag gives for the flags, in the selection's own
    // coordinates.
    CRect GetResizedBox(UINT flags);

private:
    int m_nHandle { -1 };
    Q2DLtGeneral m_ltResize;
    Q2DPolyPolyCurve m_resizeOutline;
    int m_nScaleAnchor { 0 };
};
