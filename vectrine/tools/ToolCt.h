// CToolCt: the command target that owns every mouse tool of one drawing
// view. It creates the tools when the view attaches it, makes the pointer
// tool current, and handles the tool commands: each looks a tool up by its
// run-time class, makes it current through the view and records which
// tool "Revert" returns to and which one "Next" goes on to.
#pragma once

#include "commands/targets/BaseCt.h"
#include "tools/ToolManager.h"

class CBaseMt;
class CDrawingScale;
class CNodeMt;

class CToolCt : public CBaseCt
{
    DECLARE_DYNAMIC(CToolCt)
public:
    CToolCt();
    ~CToolCt() override;

    // Creates the tools in their fixed order; the view must be bound.
    void CreateTools();
    CBaseMt* FindTool(const CRuntimeClass* pClass) const;
    // "x, y" for a point in ruler coordinates (document units) through the
    // drawing scale: x as a number, y with its unit.
    static CString FormatPointerPosition(const CPoint& spreadPoint, const CDrawingScale* pScale);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    const CToolManager<CBaseMt>& GetTools() const { return m_tools; }
    const CToolManager<CNodeMt>& GetNodeTools() const { return m_nodeTools; }
    CBaseMt* GetRevertTool() const { return m_pRevertTool; }
    CBaseMt* GetNextTool() const { return m_pNextTool; }
    // The QuickShape flyout's entry: the QuickShape tool takes the entry's
    // kind and becomes current.
    void ChooseQuickShape(int entry);
    int GetQuickShapeFlyoutIndex() const { return m_nQuickShapeFlyout; }

protected:
    afx_msg void OnPointerTool();
    afx_msg void OnZoomTool();
    afx_msg void OnPanTool();
    afx_msg void OnRevert();
    afx_msg void OnNext();
    afx_msg void OnNodeTool();
    afx_msg void OnUpdatePointerTool(CCmdUI* pCmdUI);
    afx_msg void OnUpdateZoomTool(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePanTool(CCmdUI* pCmdUI);
    // The status bar's position pane: where the pointer is over the view.
    afx_msg void OnUpdatePointerPosition(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNodeTool(CCmdUI* pCmdUI);
    afx_msg void OnSelectOnCreate();
    afx_msg void OnRotateTool();
    afx_msg void OnFillTool(UINT id);
    afx_msg void OnUpdateFillTool(CCmdUI* pCmdUI);
    afx_msg void OnRulerTool();
    afx_msg void OnTextTool();
    afx_msg void OnUpdateTextTool(CCmdUI* pCmdUI);
    afx_msg void OnQuickShapeTool();
    afx_msg void OnQuickShapeFlyout(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnUpdateRotateTool(CCmdUI* pCmdUI);
    afx_msg void OnUpdateQuickShapeTool(CCmdUI* pCmdUI);
    afx_msg void OnUpdateSelectOnCreate(CCmdUI* pCmdUI);
    afx_msg void OnPencilTool();
    afx_msg void OnPenTool();
    afx_msg void OnPaintbrushTool();
    afx_msg void OnUpdatePaintbrushTool(CCmdUI* pCmdUI);
    afx_msg void OnLineFlyoutTool();
    // An entry chosen on the QuickShape or line flyout.
    afx_msg void OnQuickShapeEntry(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnLineFlyoutEntry(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnUpdatePencilTool(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePenTool(CCmdUI* pCmdUI);
    afx_msg void OnUpdateLineFlyoutTool(CCmdUI* pCmdUI);
    // The effect tools.
    afx_msg void OnPlaceTool();
    afx_msg void OnUpdatePlaceTool(CCmdUI* pCmdUI);
    afx_msg void OnShadowTool();
    afx_msg void OnUpdateShadowTool(CCmdUI* pCmdUI);
    afx_msg void OnRoughenTool();
    afx_msg void OnUpdateRoughenTool(CCmdUI* pCmdUI);
    afx_msg void OnEnvelopeTool();
    afx_msg void OnBlendTool();
    afx_msg void OnConnectorTool();
    afx_msg void OnConnectionPointTool();
    afx_msg void OnUpdateConnectionPointTool(CCmdUI* pCmdUI);
    afx_msg void OnDimensionTool();
    afx_msg void OnFormatPainter();
    afx_msg void OnImageSliceTool();
    afx_msg void OnHotspotRectTool();
    afx_msg void OnHotspotCircleTool();
    afx_msg void OnHotspotPolygonTool();
    afx_msg void OnUpdateWebTool(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFormatPainter(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDimensionTool(CCmdUI* pCmdUI);
    afx_msg void OnDimensionKind(UINT id);
    afx_msg void OnUpdateDimensionKind(CCmdUI* pCmdUI);
    afx_msg void OnUpdateConnectorTool(CCmdUI* pCmdUI);
    afx_msg void OnConnectorKind(UINT id);
    afx_msg void OnUpdateConnectorKind(CCmdUI* pCmdUI);
    afx_msg void OnUpdateBlendTool(CCmdUI* pCmdUI);
    afx_msg void OnPerspectiveTool();
    afx_msg void OnUpdatePerspectiveTool(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    // Makes the tool current; revert and next become the given tools
    // (null: the tool current before). Sticky: with Shift held the next
    // tool is the new one.
    void Switch(CBaseMt* pTool, bool setRevert, CBaseMt* pRevert, CBaseMt* pNext, bool sticky);
    CBaseMt* Current() const;
    CBaseMt* Pointer() const;
    CBaseMt* DefaultNodeTool() const;

    CToolManager<CBaseMt> m_tools;
    CToolManager<CNodeMt> m_nodeTools;
    CBaseMt* m_pLineFlyoutTool { nullptr };
    DWORD m_dwReserved { 0 };
    CBaseMt* m_pRevertTool { nullptr };
    CBaseMt* m_pNextTool { nullptr };
    int m_nQuickShapeFlyout { 0 };
};
