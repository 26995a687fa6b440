// CCurveNodeMt: the node tool of objects whose curves are edited node by
// node. It shows the selected objects' nodes, selects them by click,
// Shift-click, marquee and Tab, drags nodes, control points and segments,
// inserts a node on double-click and deletes the selected ones with
// Delete. Each drag is handed to a helper made at the press.
#pragma once

#include "tools/NodeMt.h"
#include "tools/line/CurveNodeMtDragHelper.h"

#include <memory>

class CCurveNodeMt : public CNodeMt
{
public:
    enum {
        HitNode = 6,
        HitSegment = 12,
        HitControlPoint = 14,
        HitNodeDrag = 15,
        HitNodeMarquee = 16,
    };

    CCurveNodeMt();
    ~CCurveNodeMt() override;

    void Activate(CVectrineView* pView) override;
    void Deactivate(CVectrineView* pView) override;
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags) override;
    void FillContextToolbarIds() override;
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

    bool HitTestNode(const CPoint& layout, NodeRef& ref) const;
    bool HitTestSegment(const CPoint& layout, NodeRef& ref, double& t, CPoint& onCurve) const;
    void AddSelectedNode(const NodeRef& ref);
    void RemoveSelectedNode(const NodeRef& ref);
    void ClearSelectedNodes();
    void StepSelectedNodes(bool backwards);
    // Two spread points within the nearness test of the size.
    bool IsSpreadClose(const CPoint& a, const CPoint& b, int size) const;
    CCurveNodeMtDragHelper* GetDragHelper() const { return m_pHelper.get(); }

protected:
    DECLARE_MESSAGE_MAP()

private:
    int Spread() const;
    CPoint ToSpread(const CPoint& layout) const;
    CPoint ToWindow(const CPoint& spreadPoint) const;
    void DrawNodes(CDC& dc);
    void DrawNodeHandles(CDC& dc);
    void DrawPaths(CDC& dc);
    void DrawNode(CDC& dc, const CPoint& spreadPoint, bool filled);
    // Erases the handles, changes the list, flips the node, draws them again.
    void ChangeNodeShown(const NodeRef& ref, bool add);

    std::unique_ptr<CCurveNodeMtDragHelper> m_pHelper;
};
