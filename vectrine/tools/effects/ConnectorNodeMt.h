// CConnectorNodeMt: the node tool of one selected connector (dimension
// lines included). The route shows as nodes and segment handles: a node or
// a whole segment is dragged, a connector end is dragged onto another
// connection point, Delete takes out an inner node, and a press on a
// dimension line's text switches the context toolbar to text formatting.
// The first edit of a route a router lays out by itself makes the connector
// a custom one. The dimension-line tool builds on its hit tests, drags and
// drawing.
#pragma once

#include "model/objects/ObjectsForward.h"
#include "tools/NodeMt.h"

#include <Q2DArrayPoint.h>

#include <vector>

class CConnectorDo;
class CDC;

class CConnectorNodeMt : public CNodeMt
{
    DECLARE_DYNCREATE(CConnectorNodeMt)
public:
    enum {
        HitSegmentHandle = 6,
        HitNode = 14,
        HitDimensionText = 15,
        HitOtherObject = 16,
        HitDragSegment = 17,
        HitDragNode = 18,
        HitDragEnd = 19,
        HitPressText = 20,
    };
    // A route node or segment handle: its place in spread and in layout
    // coordinates, and the connector end it is (-1 for inner nodes and
    // every segment handle).
    struct HandleInfo {
        CPoint spread { 0, 0 };
        CPoint layout { 0, 0 };
        int end { -1 };
    };

    CConnectorNodeMt() = default;
    ~CConnectorNodeMt() override = default;

    void OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint) override;
    void Activate(CVectrineView* pView) override;
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags) override;
    void FillContextToolbarIds() override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    void OnDoubleClick(const CPoint&) override {}
    bool CanEdit(CSelection& selection) override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    bool SetupSelectionBox(CSelectionBox& box) override;

    CConnectorDo* GetSelectedConnector() const;
    int GetHotNode() const { return m_nHotNode; }
    int GetHotSegment() const { return m_nHotSegment; }
    int GetSelectedNode() const { return m_nSelectedNode; }
    void SetSelectedNode(int node) { m_nSelectedNode = node; }
    int GetDragAxis() const { return m_nDragAxis; }
    bool IsTextMode() const { return m_bTextMode; }
    // The node handles and the segment handles as the route gives them now.
    const std::vector<HandleInfo>& RefillNodes();
    const std::vector<HandleInfo>& RefillSegments();

    // Which way a segment between two layout points may move: 1 only
    // vertically (as wide as high or wider), 2 only horizontally.
    static int ChooseDragAxis(const CPoint& a, const CPoint& b);
    // The point Ctrl snaps an inner node to: the right-angle corner between
    // its neighbours nearer the pointer, or their middle when they line up.
    static CPoint SnapToRightAngle(const CPoint& previous, const CPoint& next, const CPoint& pointer);
    // The connection point under a layout point: its object and index (-1
    // none).
    void FindConnectionPoint(const CPoint& layout, CBaseDo*& pObject, int& index) const;

protected:
    bool IsDimensionLine() const;
    // Deletes the selected inner node as one step; false when it cannot.
    bool DeleteSelectedNode();
    // Turns an automatically routed connector into a custom one, recorded
    // as "Change Router" in the open group.
    void MakeRouteManual();
    int HitHandle(const std::vector<HandleInfo>& handles, const CPoint& layout) const;
    void HitHandles(const CPoint& layout, int& node, int& segment);
    void DrawConnectionHighlights(CDC& dc, const Q2DLtGeneral& toWindow) const;
    void DrawRoute(CDC& dc, const Q2DLtGeneral& toWindow) const;
    void DrawSelectionOutline(CDC& dc) const;
    void DrawNodeHandles(CDC& dc) const;
    void DrawSegmentHandles(CDC& dc) const;
    // The node tool's own drawing, shared with the dimension-line tool.
    void DrawNodeFeedback(CVectrineView* pView, CDC& dc);
    // Marks the connection points of an object with crosses, in XOR.
    void DrawConnectionPoints(CDC& dc, const Q2DLtGeneral& toWindow, const CBaseDo* pObject, bool all) const;
    Q2DLtGeneral SpreadToWindow() const;
    void RefreshFeedbackState(int previousCode);

    CBaseDo* m_pFirstObject { nullptr };
    CBaseDo* m_pSecondObject { nullptr };
    int m_nFirstIndex { -1 };
    int m_nSecondIndex { -1 };
    int m_nHotSegment { -1 };
    int m_nHotNode { -1 };
    int m_nSelectedNode { -1 };
    int m_nSpreadIndex { -1 };
    bool m_bRedrawing { false };
    bool m_bTextMode { false };
    std::vector<HandleInfo> m_segments;
    std::vector<HandleInfo> m_nodes;
    int m_nDragAxis { 0 };
};
