// CQsNodeMt: the node tool of a single selected QuickShape. Each adjustment
// handle runs on a track beside the shape's box; dragging it changes that
// parameter of the shape (one undo step), a double click resets it.
#pragma once

#include "model/objects/ObjectsForward.h"
#include "tools/NodeMt.h"

class CQShapeDo;

class CQsNodeMt : public CNodeMt
{
    DECLARE_DYNCREATE(CQsNodeMt)
public:
    enum { HitAdjust = 14 };

    CQsNodeMt();
    ~CQsNodeMt() override;

    bool AdaptToSelection(CVectrineView* pView) override;
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void OnEscape(CVectrineView* pView) override;
    void FillContextToolbarIds() override;
    void UpdateContextControls() override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;
    void OnDoubleClick(const CPoint& layout) override;
    bool CanEdit(CSelection& selection) override;

    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    bool SetupSelectionBox(CSelectionBox& box) override;

    // The shape being edited: the drag's copy, else the selected shape.
    CQShapeDo* GetShape() const;
    // Handle n's track in the shape's own units (x0, y0)-(x1, y1).
    CRect GetTrack(const CQShapeDo& shape, int n) const;
    // Handle n of the selected shape in layout units.
    CPoint GetHandleLayoutPoint(int n) const;
    int GetCurrentHandle() const { return m_nHandle; }

private:
    Q2DLtGeneral ShapeToLayout(const CQShapeDo& shape) const;
    void DrawHandles(CDC& dc, const CQShapeDo& shape, bool currentOnly);
    // The copy drawn as it will look, over the drawing around it.
    void DrawRealTime(CVectrineView& view, QuarnGDI::CScreenRC& screen, int spread);
    CQShapeDo* GetSelectedShape() const;

    int m_nHandle { -1 };
    Kernel::CPtr<CQShapeDo> m_pCopy;
    CRect m_drawn { 0, 0, 0, 0 };
};
