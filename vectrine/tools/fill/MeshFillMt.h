// CMeshFillMt: the editor of mesh fills: a handle on every node of the
// fill's net. A node is dragged to move it, takes a colour dropped on it or
// given from the studio while it is selected, and a colour dropped inside a
// patch goes to the patch's four corners. The net can be hidden (for every
// mesh editor at once) and laid out evenly again.
#pragma once

#include "tools/fill/FillSubMt.h"

namespace QuarnGDI {
class CColour;
class CMeshNet;
}

class CMeshFillMt : public CFillSubMt
{
    DECLARE_DYNAMIC(CMeshFillMt)
public:
    CMeshFillMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill);

    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnLButtonDblClk(CVectrineView*, UINT, const CPoint&) override {}
    int HandleToKey(int) const override { return -1; }
    QuarnGDI::CFill* GetFillColour() const override;
    void GetHandlePoints(std::vector<CPoint>& points) const override;
    void DrawHandles(CDC& dc) override;
    void DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow) override;
    void GetFillBounds(CRect& rect) const override { rect.SetRectEmpty(); }
    void FillContextToolbarIds() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // The net's bounds in window pixels (empty without a net).
    virtual void GetMeshWindowRect(CRect& rect) const;
    // Shared by every mesh editor, not saved.
    static bool IsMeshShown() { return s_bMeshShown; }
    void ToggleMeshShown();
    // The node under a layout point, the patch (its top-left node) under it; -1 for none.
    int GetHitNode(const CPoint& layout) const;
    int GetHitPatch(const CPoint& layout) const;
    // The nodes a colour goes to, coloured as one step named "Fill".
    void ColourNodes(const std::vector<int>& nodes, const QuarnGDI::CColour& colour);
    // The net laid out evenly over its bounds again, its colours kept.
    void ResetMesh();
    bool OnStudioNotify(UINT code, const NMHDR* pNotify, LRESULT* pResult);

private:
    QuarnGDI::CMeshNet* Net() const;
    CPoint NodeSpread(int node) const;

    static bool s_bMeshShown;
    std::vector<CPoint> m_startNodes;
};
