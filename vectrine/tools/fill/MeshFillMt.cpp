/*
 * Edits a fill whose colours sit on a grid of nodes, stored row by row, so that a node's index is
 * row * across + column. Handle indices are node indices, which lets a hit, the selection and a
 * colour change share one number. A drag copies the node positions at its start and moves the hit
 * node from there on each update. Colour changes and the reset save a copy first, take the
 * feedback off while the net changes and then commit. Studio notifications and toolbar commands
 * come in through OnCmdMsg, which passes on what it does not take.
 */
#include "tools/fill/MeshFillMt.h"

#include "Vectrine/FillToolsRes.h"
#include "Vectrine/FillsRes.h"
#include "model/base/IntGeometry.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "model/stdobj/StudioNotify.h"
#include "model/undo/DocEditScope.h"
#include "view/VectrineView.h"

#include <Common/ResString.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/fills/FillDiscreteMesh.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <afxpriv.h>

#include <cmath>

IMPLEMENT_DYNAMIC(CMeshFillMt, CFillSubMt)

bool CMeshFillMt::s_bMeshShown = true;

CMeshFillMt::CMeshFillMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill) : CFillSubMt(pOwner, fill)
{
    // -1 stands for no selected node: a colour applied from the studio then changes no node, and
    // GetFillColour falls back to the base class.
    m_nSelectedHandle = -1;
}

// Null when the fill is of another type. The net belongs to the fill, so fetch it again instead of
// keeping the pointer.
QuarnGDI::CMeshNet* CMeshFillMt::Net() const
{
    auto* pMesh = dynamic_cast<QuarnGDI::CFillDiscreteMesh*>(m_pFill.get());
    return pMesh != nullptr ? &pMesh->GetNet() : nullptr;
}

// Callers make sure of the net and the index first. Halves round away from zero: 2.5 gives 3 and
// -2.5 gives -3.
CPoint CMeshFillMt::NodeSpread(int node) const
{
    const Q2DDblPoint& p = Net()->GetNodePosition(node);
    return CPoint(static_cast<int>(std::llround(p.x)), static_cast<int>(std::llround(p.y)));
}

void CMeshFillMt::GetHandlePoints(std::vector<CPoint>& points) const
{
    points.clear();
    const QuarnGDI::CMeshNet* pNet = Net();
    // With the mesh hidden the list stays empty, so no node offers a handle.
    if (pNet == nullptr || !s_bMeshShown)
        return;
    const Q2DLtGeneral toLayout = GetSpreadToLayout(EditSpread());
    for (int i = 0; i < pNet->GetNodeCount(); ++i) {
        CPoint p = NodeSpread(i);
        toLayout.ApplyTo(p);
        points.push_back(p);
    }
}

void CMeshFillMt::DrawHandles(CDC& dc)
{
    if (s_bMeshShown)
        CFillSubMt::DrawHandles(dc);
}

void CMeshFillMt::DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow)
{
    const QuarnGDI::CMeshNet* pNet = Net();
    if (pNet == nullptr || !s_bMeshShown || pNet->GetNodeCount() == 0)
        return;
    const int across = pNet->GetAcross(), down = pNet->GetDown();
    std::vector<CPoint> line;
    for (int r = 0; r < down; ++r) {
        line.clear();
        for (int c = 0; c < across; ++c)
            line.push_back(NodeSpread(r * across + c));
        // The transform works in place, so the line has to be refilled with spread points for each
        // row and column.
        spreadToWindow.ApplyTo(line.data(), static_cast<INT_PTR>(line.size()));
        dc.Polyline(line.data(), static_cast<int>(line.size()));
    }
    for (int c = 0; c < across; ++c) {
        line.clear();
        for (int r = 0; r < down; ++r)
            line.push_back(NodeSpread(r * across + c));
        spreadToWindow.ApplyTo(line.data(), static_cast<INT_PTR>(line.size()));
        dc.Polyline(line.data(), static_cast<int>(line.size()));
    }
}

void CMeshFillMt::GetMeshWindowRect(CRect& rect) const
{
    rect.SetRectEmpty();
    const QuarnGDI::CMeshNet* pNet = Net();
    if (pNet == nullptr || pNet->GetNodeCount() == 0 || m_pView == nullptr)
        return;
    double left = 0, top = 0, right = 0, bottom = 0;
    pNet->GetBounds(left, top, right, bottom);
    // Rounded outwards so that the whole net stays inside: bounds of 10.2 to 19.7 become 10 to 20.
    rect = CRect(static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
                 static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom)));
    // The order matters: spread to layout first, then layout to window.
    Q2DLtGeneral toWindow = GetSpreadToLayout(EditSpread());
    toWindow += m_pView->m_ltLayoutToWindow;
    toWindow.ApplyToMaxRect(rect);
    rect.NormalizeRect();
}

int CMeshFillMt::GetHitNode(const CPoint& layout) const
{
    return const_cast<CMeshFillMt*>(this)->HitTestHandle(layout);
}

// Answers the index of the patch's first corner node, not a running count of patches. With 4 nodes
// across, patch 5 has the corners 5, 6, 10 and 9, and 3 is never answered because the last column
// starts no patch.
int CMeshFillMt::GetHitPatch(const CPoint& layout) const
{
    const QuarnGDI::CMeshNet* pNet = Net();
    if (pNet == nullptr)
        return -1;
    CPoint point = layout;
    GetLayoutToSpread(EditSpread()).ApplyTo(point);
    const int across = pNet->GetAcross(), down = pNet->GetDown();
    for (int r = 0; r + 1 < down; ++r) {
        for (int c = 0; c + 1 < across; ++c) {
            const int n = r * across + c;
            // The corners run round the patch and back to the first. Taken row by row, the outline
            // would cross itself.
            const CPoint corners[5] = { NodeSpread(n), NodeSpread(n + 1), NodeSpread(n + across + 1),
                                        NodeSpread(n + across), NodeSpread(n) };
            const POINT points[5] = { corners[0], corners[1], corners[2], corners[3], corners[4] };
            const int count = 5;
            if (PointInPolylines(point.x, point.y, points, &count, 1))
                return n;
        }
    }
    return -1;
}

// --- editing --------------------------------------------------------------------------

void CMeshFillMt::OnPress(UINT flags, const CPoint& layout)
{
    SuspendFeedback();
    // A press on a handle selects its node, which later studio colours go to, and starts the drag
    // at once.
    if (m_nHitCode == HitHandle) {
        m_nSelectedHandle = m_nHitHandle;
        BeginDrag(HitHandleDrag, flags, layout);
    } else {
        SelectAtPoint(flags, layout);
    }
    ResumeFeedback();
}

void CMeshFillMt::OnDragStart()
{
    CFillSubMt::OnDragStart();
    // Start positions by node index. Each update counts from these and not from the last step, so
    // rounding does not build up during a drag.
    m_startNodes.clear();
    if (const QuarnGDI::CMeshNet* pNet = Net())
        for (int i = 0; i < pNet->GetNodeCount(); ++i)
            m_startNodes.push_back(NodeSpread(i));
}

void CMeshFillMt::OnDragUpdate(UINT flags)
{
    CBaseMt::OnDragUpdate(flags);
    QuarnGDI::CMeshNet* pNet = Net();
    // The size check also covers a drag that began without a net, when m_startNodes stayed empty.
    if (pNet == nullptr || m_nHitCode != HitHandleDrag || m_nHitHandle < 0 ||
        m_nHitHandle >= static_cast<int>(m_startNodes.size()))
        return;
    CPoint p0 = m_ptDragStart, p1 = m_ptDragCurrent;
    const Q2DLtGeneral toSpread = GetLayoutToSpread(EditSpread());
    toSpread.ApplyTo(p0);
    toSpread.ApplyTo(p1);
    // Both points are converted before they are subtracted, so the offset is in spread units. A
    // node that began at (100, 200), dragged from (10, 10) to (15, 7), goes to (105, 197).
    const CPoint at = m_startNodes[static_cast<size_t>(m_nHitHandle)] + (p1 - p0);
    pNet->SetNodePosition(m_nHitHandle, Q2DDblPoint(at.x, at.y));
    ApplyDuringDrag(flags);
}

// Takes a list so that the four corners of a patch change in one edit. Without a net or nodes it
// returns before SaveCopy, and nothing is committed. Indices outside the net are skipped.
void CMeshFillMt::ColourNodes(const std::vector<int>& nodes, const QuarnGDI::CColour& colour)
{
    QuarnGDI::CMeshNet* pNet = Net();
    if (pNet == nullptr || nodes.empty())
        return;
    SaveCopy();
    RedrawFeedback(m_pView, true);
    for (int node : nodes)
        if (node >= 0 && node < pNet->GetNodeCount())
            pNet->SetNodeColour(node, &colour);
    RedrawFeedback(m_pView, false);
    CommitNamedEdit();
}

// Lays the nodes out evenly again over the net's present bounds, not those it was first made with,
// and keeps the node counts and colours.
void CMeshFillMt::ResetMesh()
{
    QuarnGDI::CMeshNet* pNet = Net();
    if (pNet == nullptr || pNet->GetNodeCount() == 0)
        return;
    SaveCopy();
    RedrawFeedback(m_pView, true);
    double left = 0, top = 0, right = 0, bottom = 0;
    pNet->GetBounds(left, top, right, bottom);
    // A copy is needed because Create rebuilds the net from which the counts and colours are read.
    const QuarnGDI::CMeshNet old = *pNet;
    pNet->Create(CRect(static_cast<int>(std::llround(left)), static_cast<int>(std::llround(top)),
                       static_cast<int>(std::llround(right)), static_cast<int>(std::llround(bottom))),
                 old.GetAcross(), old.GetDown());
    // The counts are unchanged, so index i names the same row and column in both nets.
    for (int i = 0; i < old.GetNodeCount(); ++i)
        pNet->SetNodeColour(i, old.GetNodeColour(i));
    RedrawFeedback(m_pView, false);
    CommitNamedEdit();
}

void CMeshFillMt::ToggleMeshShown()
{
    // Inverting drawing: taken off before it is hidden, drawn after it is shown.
    RedrawFeedback(m_pView, true);
    // The flag is static, so the choice holds for every mesh editor, also those made later.
    s_bMeshShown = !s_bMeshShown;
    RedrawFeedback(m_pView, false);
}

// Gives the selected node's colour as a newly allocated solid fill. The base class answers when
// the lowest bit of the colour target is clear, the index lies outside the net or the node has no
// colour.
QuarnGDI::CFill* CMeshFillMt::GetFillColour() const
{
    const QuarnGDI::CMeshNet* pNet = Net();
    if ((GetColourTarget() & 1) == 0 || pNet == nullptr || m_nSelectedHandle < 0 ||
        m_nSelectedHandle >= pNet->GetNodeCount() || pNet->GetNodeColour(m_nSelectedHandle) == nullptr)
        return CFillSubMt::GetFillColour();
    return new QuarnGDI::CFillSolid(*pNet->GetNodeColour(m_nSelectedHandle));
}

// --- the context toolbar and the studio's notifications -------------------------------

void CMeshFillMt::FillContextToolbarIds()
{
    for (UINT id : { 0u, UINT(ID_MESH_SHARP), UINT(ID_MESH_SMOOTH), UINT(ID_MESH_SYMMETRIC), 0u, UINT(ID_MESH_ADD_NODE),
                     UINT(ID_MESH_DELETE_NODE), 0u, UINT(ID_MESH_RESET), 0u, UINT(ID_MESH_HIDE), 0u,
                     UINT(ID_MESH_QUALITY), 0u, UINT(ID_MESH_INTERPOLATION) })
        AddContextToolbarId(id);
}

bool CMeshFillMt::OnStudioNotify(UINT code, const NMHDR* pNotify, LRESULT* pResult)
{
    switch (code) {
    case StudioApplyColour: {
        const ColourApplyRecord* pRecord = StudioRecord<ColourApplyRecord>(pNotify);
        // Without a record the code goes on to the next handler; a record without a colour is
        // taken but changes nothing.
        if (pRecord == nullptr || pRecord->colour == nullptr)
            return pRecord != nullptr;
        // A line colour goes to the first selected object alone, in an edit scope of its own, and
        // leaves the nodes as they are.
        if (pRecord->target == StudioTargetLine) {
            CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
            if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() == 0 || !pSelection->GetItem(0))
                return true;
            const CString name(QCResString(IDS_CMD_FILL));
            CDocEditScope scope(*m_pDoc, &name);
            pSelection->GetItem(0)->SetLineFill(QuarnGDI::CFillSolid(*pRecord->colour));
            return true;
        }
        if (m_nSelectedHandle >= 0)
            ColourNodes({ m_nSelectedHandle }, *pRecord->colour);
        return true;
    }
    case StudioColourDragCursor: {
        CRect rect;
        GetMeshWindowRect(rect);
        rect.InflateRect(3, 3);
        CPoint cursor(0, 0);
        ::GetCursorPos(&cursor);
        // GetCursorPos answers in screen coordinates, while the mesh rectangle is in the view's
        // window coordinates.
        if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
            m_pView->ScreenToClient(&cursor);
        const UINT id = !rect.IsRectEmpty() && rect.PtInRect(cursor) ? IDC_DROP_FILL : IDC_DROP_NOWHERE;
        if (pResult != nullptr)
            *pResult = reinterpret_cast<LRESULT>(CBaseCt::GetDropCursor(id));
        return true;
    }
    case StudioColourDrop: {
        const ColourApplyRecord* pRecord = StudioRecord<ColourApplyRecord>(pNotify);
        if (pRecord == nullptr || pRecord->colour == nullptr)
            return true;
        const CPoint layout = GetCursorLayout();
        // Nodes are tested before patches, since a point close to a node usually lies in a patch
        // too. A hit node takes the colour alone.
        const int node = GetHitNode(layout);
        if (node >= 0) {
            ColourNodes({ node }, *pRecord->colour);
            return true;
        }
        const int patch = GetHitPatch(layout);
        if (patch >= 0) {
            const int across = Net()->GetAcross();
            // With 4 nodes across, patch 5 colours nodes 5, 6, 9 and 10. A patch was found, so the
            // net exists here.
            ColourNodes({ patch, patch + 1, patch + across, patch + across + 1 }, *pRecord->colour);
        }
        return true;
    }
    default:
        return false;
    }
}

BOOL CMeshFillMt::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // MFC packs WM_NOTIFY into the high word of nCode and the notification's own code into the low
    // word. With a pHandlerInfo the caller only asks who would handle the command, so nothing may
    // be carried out then.
    if (pHandlerInfo == nullptr && nID == StudioNotifyId && HIWORD(nCode) == WM_NOTIFY && pExtra != nullptr) {
        auto* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
        if (OnStudioNotify(LOWORD(nCode), pNotify->pNMHDR, pNotify->pResult))
            return TRUE;
    }
    if (pHandlerInfo == nullptr && (nID == ID_MESH_HIDE || nID == ID_MESH_RESET)) {
        if (nCode == CN_COMMAND) {
            if (nID == ID_MESH_HIDE)
                ToggleMeshShown();
            else
                ResetMesh();
            return TRUE;
        }
        if (nCode == CN_UPDATE_COMMAND_UI && pExtra != nullptr) {
            auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
            pCmdUI->Enable(TRUE);
            // The button hides the mesh, so it is checked while the mesh is not shown.
            if (nID == ID_MESH_HIDE)
                pCmdUI->SetCheck(s_bMeshShown ? 0 : 1);
            return TRUE;
        }
    }
    // The net of nodes has no curves, smoothness, single nodes to add or
    // delete, or render settings: those buttons stay off.
    if (pHandlerInfo == nullptr && nCode == CN_UPDATE_COMMAND_UI && pExtra != nullptr &&
        (nID == ID_MESH_SHARP || nID == ID_MESH_SMOOTH || nID == ID_MESH_SYMMETRIC || nID == ID_MESH_ADD_NODE ||
         nID == ID_MESH_DELETE_NODE || nID == ID_MESH_QUALITY || nID == ID_MESH_INTERPOLATION)) {
        static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
        return TRUE;
    }
    return CFillSubMt::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
