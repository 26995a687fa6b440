/*
 * Shows the nodes, handles and outlines of the selected curves and turns mouse and key input into
 * node selection and curve edits. Hit testing converts a layout point to the selection's spread
 * and tries nodes and control points before segments. OnPress repeats these tests, updates the
 * selected node list kept by the selection and creates a drag helper, to which the drag methods
 * forward until OnDragFinished releases it. The hit code decides whether the helper or the base
 * class handles a step. Node references are plain indexes, so inserting nodes makes them stale.
 */
#include "tools/line/CurveNodeMt.h"

#include "Vectrine/LineToolsRes.h"
#include "model/settings/Preferences.h"
#include "model/base/ResourceString.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/document/Spread.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"
#include "model/undo/UndoNothing.h"
#include "model/undo/UndoRem.h"
#include "model/objects/BaseDo.h"
#include "model/objects/CurveEditInterface.h"
#include "tools/line/CurveNodeMtDragHelpers.h"
#include "tools/line/CurvesChanged.h"
#include "model/selection/NodeRefList.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionNodeIterator.h"
#include "view/VectrineView.h"

#include <QuarnGDI/contexts/ScreenRC.h>

namespace {

constexpr UINT kDeleteNode = 32890;

// Returns null both for an object without the curve interface and for one that is currently not
// editable, so callers need a single test.
CCurveEditInterface* EditOf(const CSelection& selection, int object)
{
    auto* pEdit = dynamic_cast<CCurveEditInterface*>(selection.GetItem(object));
    return pEdit != nullptr && pEdit->IsCurveEditable() ? pEdit : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CCurveNodeMt, CNodeMt)
END_MESSAGE_MAP()

CCurveNodeMt::CCurveNodeMt() = default;
CCurveNodeMt::~CCurveNodeMt() = default;

// Yields -1 without a view or selection. The coordinate conversions then fall back to spread 0,
// while hit testing and helper drags stop.
int CCurveNodeMt::Spread() const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    return pSelection != nullptr ? pSelection->GetSpreadIndex() : -1;
}

CPoint CCurveNodeMt::ToSpread(const CPoint& layout) const
{
    CPoint point = layout;
    GetLayoutToSpread(Spread() < 0 ? 0 : Spread()).ApplyTo(point);
    return point;
}

CPoint CCurveNodeMt::ToWindow(const CPoint& spreadPoint) const
{
    CPoint point = spreadPoint;
    GetSpreadToLayout(Spread() < 0 ? 0 : Spread()).ApplyTo(point);
    return m_pView != nullptr ? m_pView->LayoutToWindow(point) : point;
}

bool CCurveNodeMt::IsSpreadClose(const CPoint& a, const CPoint& b, int size) const
{
    // The nearness test is made in layout coordinates, so both spread points are converted first.
    const Q2DLtGeneral toLayout = GetSpreadToLayout(Spread() < 0 ? 0 : Spread());
    CPoint la = a, lb = b;
    toLayout.ApplyTo(la);
    toLayout.ApplyTo(lb);
    return IsClose(la, lb, size);
}

void CCurveNodeMt::Activate(CVectrineView* pView)
{
    CNodeMt::Activate(pView);
    // A node reference names its object by position in the selection, so the sort order decides
    // which object an index means.
    if (CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr)
        pSelection->Sort(CSelection::SortStacking);
}

void CCurveNodeMt::Deactivate(CVectrineView* pView)
{
    CNodeMt::Deactivate(pView);
    if (pView != nullptr)
        pView->InvalidateClient();
}

bool CCurveNodeMt::CanEdit(CSelection& selection)
{
    for (int i = 0; i < selection.GetCount(); ++i)
        if (auto* pEdit = EditOf(selection, i); pEdit != nullptr && pEdit->CanEditNodes())
            return true;
    return false;
}

// --- hit testing ----------------------------------------------------------------------------

bool CCurveNodeMt::HitTestNode(const CPoint& layout, NodeRef& ref) const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || Spread() < 0)
        return false;
    const CPoint point = ToSpread(layout);
    const NodeRefList& nodes = pSelection->GetSelectedNodes();
    // The handles of a single selected node are tested before the nodes, so a control point lying
    // over a node can still be grabbed.
    if (nodes.Count() == 1) {
        const NodeRef selected = nodes[0];
        if (const Q2DCurve* pCurve = pSelection->GetNodeCurve(selected)) {
            Q2DCurve around;
            CArray<INT_PTR> indexes;
            pCurve->GetNeighbors(selected.node, around, &indexes);
            for (INT_PTR i = 0; i < around.GetPointCount(); ++i) {
                const WORD role = around.GetType(i) & Q2DPR_MASK;
                if ((role == Q2DPR_LEAVE || role == Q2DPR_ARRIVE) && IsSpreadClose(around.GetPoint(i), point, 6)) {
                    ref = selected;
                    // The neighbours form a small curve of their own, and indexes leads back to
                    // the full one. If indexes holds 2, 3, 4 and the third point is hit, ref.node
                    // becomes 4.
                    ref.node = static_cast<int>(indexes[i]);
                    return true;
                }
            }
        }
    }
    CSelectionNodeIterator it;
    for (it.Init(*pSelection, true, false, false); !it.IsDone(); it.Next())
        if (IsSpreadClose(it.GetPoint(), point, 6)) {
            // ref is written only on a hit, here and above; on false it keeps the caller's value.
            ref = it.GetRef();
            return true;
        }
    return false;
}

bool CCurveNodeMt::HitTestSegment(const CPoint& layout, NodeRef& ref, double& t, CPoint& onCurve) const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || Spread() < 0)
        return false;
    const CPoint point = ToSpread(layout);
    // Six window pixels are converted to layout units, so the reach on screen stays the same at
    // different zoom levels.
    const int tolerance = m_pView->WindowToLayoutLength(6);
    for (int o = 0; o < pSelection->GetCount(); ++o) {
        CCurveEditInterface* pEdit = EditOf(*pSelection, o);
        const Q2DPolyCurve* pCurves = pEdit != nullptr ? pEdit->GetEditCurves() : nullptr;
        for (INT_PTR c = 0; pCurves != nullptr && c < pCurves->GetSize(); ++c) {
            INT_PTR segment = -1;
            // The first hit in selection order ends the search, even if a later object has a curve
            // nearer to the point.
            if (pCurves->GetAt(c)->HitTest(point, tolerance, &segment, &t, &onCurve)) {
                ref = NodeRef { o, static_cast<int>(c), static_cast<int>(segment) };
                return true;
            }
        }
    }
    return false;
}

void CCurveNodeMt::HitTest(UINT flags, const CPoint& layout)
{
    const int before = m_nHitCode;
    NodeRef ref;
    double t = 0;
    CPoint on;
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (HitTestNode(layout, ref)) {
        // The selection needs no null test here, because HitTestNode succeeds only when there is
        // one.
        const Q2DCurve* pCurve = pSelection->GetNodeCurve(ref);
        m_nHitCode = pCurve != nullptr && pCurve->IsOnCurve(ref.node) ? HitNode : HitControlPoint;
    } else if (HitTestSegment(layout, ref, t, on)) {
        m_nHitCode = HitSegment;
    } else {
        CNodeMt::HitTest(flags, layout);
    }
    // Cursor and status text depend on the hit code, so they are refreshed only when it changes,
    // not on each mouse move.
    if (m_nHitCode != before && m_pView != nullptr)
        m_pView->UpdateMouseFeedback(3);
}

// --- node selection -------------------------------------------------------------------------

void CCurveNodeMt::ChangeNodeShown(const NodeRef& ref, bool add)
{
    CSelection* pSelection = m_pView->GetSelection();
    const Q2DCurve* pCurve = pSelection->GetNodeCurve(ref);
    CClientDC dc(m_pView);
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    // Handles are drawn in an inverting mode, so this call erases those of the old list and must
    // come before the list changes. Going from one selected node to two, it removes the handles,
    // and the call at the end draws none.
    DrawNodeHandles(dc);
    if (add)
        pSelection->GetSelectedNodes().Add(ref);
    else
        pSelection->GetSelectedNodes().Remove(ref);
    if (pCurve != nullptr && ref.node >= 0 && ref.node < pCurve->GetPointCount()) {
        // The screen holds the old marker. Drawing the filled and the hollow form once each with
        // R2_NOTXORPEN cancels the old one and leaves the new one, in either order.
        DrawNode(dc, pCurve->GetPoint(ref.node), add);
        DrawNode(dc, pCurve->GetPoint(ref.node), !add);
    }
    DrawNodeHandles(dc);
    dc.SetROP2(oldRop);
}

void CCurveNodeMt::AddSelectedNode(const NodeRef& ref)
{
    if (m_pView != nullptr && m_pView->GetSelection() != nullptr)
        ChangeNodeShown(ref, true);
}

void CCurveNodeMt::RemoveSelectedNode(const NodeRef& ref)
{
    if (m_pView != nullptr && m_pView->GetSelection() != nullptr)
        ChangeNodeShown(ref, false);
}

void CCurveNodeMt::ClearSelectedNodes()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr)
        return;
    pSelection->GetSelectedNodes().Clear();
    // The whole client area is repainted, so markers and handles need no separate erasing here.
    m_pView->InvalidateClient();
}

void CCurveNodeMt::StepSelectedNodes(bool backwards)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr)
        return;
    SuspendFeedback();
    pSelection->GetSelectedNodes().Step(*pSelection, backwards);
    ResumeFeedback();
}

// --- press and drags ------------------------------------------------------------------------

void CCurveNodeMt::OnPress(UINT flags, const CPoint& layout)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr)
        return;
    const bool shift = (flags & MK_SHIFT) != 0;
    const CPoint press = ToSpread(layout);
    NodeRef ref;
    double t = 0;
    CPoint on;
    int code = HitNodeDrag;
    if (HitTestNode(layout, ref)) {
        const bool selected = pSelection->GetSelectedNodes().Contains(ref);
        // Pressing a node that is already selected keeps the list, so several selected nodes can
        // take part in one drag.
        if (!shift && !selected)
            ClearSelectedNodes();
        const Q2DCurve* pCurve = pSelection->GetNodeCurve(ref);
        if (pCurve != nullptr && pCurve->IsOnCurve(ref.node)) {
            if (!selected) {
                AddSelectedNode(ref);
            } else if (shift) {
                // Shift on a selected node only deselects it. Returning before BeginDrag means
                // that no drag starts and no new helper is made.
                RemoveSelectedNode(ref);
                return;
            }
            // Nodes on the curve get the handle drag helper, while control points get the node
            // drag helper below.
            m_pHelper = std::make_unique<CCurveNodeMtHandleDragHelper>(this, press);
        } else if (pCurve != nullptr) {
            // A leaving control point follows its node in the point array and an arriving one
            // precedes it. With node 0, leaving 1, arriving 2 and node 3, pressing 1 selects node
            // 0 and pressing 2 selects node 3; the helper still receives the control point itself.
            const bool leaving = (pCurve->GetType(ref.node) & Q2DPR_MASK) == Q2DPR_LEAVE;
            AddSelectedNode(NodeRef { ref.object, ref.curve, ref.node + (leaving ? -1 : 1) });
            m_pHelper = std::make_unique<CCurveNodeMtNodeDragHelper>(this, ref, press);
        }
    } else if (HitTestSegment(layout, ref, t, on)) {
        // Reshaping a segment drops the node selection even with Shift held, unlike the marquee
        // below, where Shift keeps it.
        ClearSelectedNodes();
        m_pHelper = std::make_unique<CCurveNodeMtCurveDragHelper>(this, ref, t, press);
    } else {
        if (!shift)
            ClearSelectedNodes();
        m_pHelper = std::make_unique<CCurveNodeMtMarqueeDragHelper>(this);
        code = HitNodeMarquee;
    }
    // The helper is in place before the drag begins, because the cursor, status text and feedback
    // ask it while a node drag code is set.
    BeginDrag(code, flags, layout);
}

void CCurveNodeMt::OnDragStart()
{
    // Panning stays with the base class through each drag step, so a pan never reaches the helper.
    if (m_nHitCode == HitPan) {
        CNodeMt::OnDragStart();
        return;
    }
    if (m_pView != nullptr)
        m_pView->InvalidateClient();
}

void CCurveNodeMt::OnDragUpdate(UINT flags)
{
    if (m_nHitCode == HitPan) {
        CNodeMt::OnDragUpdate(flags);
        return;
    }
    if (Spread() < 0 || m_pHelper == nullptr)
        return;
    // The rectangle is deliberately not normalized: its top left is the start and its bottom right
    // the current point, so the direction survives. From (50,40) to (20,60) the width is -30.
    // Drawing and the click test normalize their own copies.
    if (m_pHelper->OnDragUpdate(flags, CRect(m_ptDragStart, m_ptDragCurrent), GetLayoutToSpread(Spread())))
        m_pView->UpdateMouseFeedback(3);
}

void CCurveNodeMt::OnDragEnd(UINT flags)
{
    if (m_nHitCode == HitPan) {
        CNodeMt::OnDragEnd(flags);
        return;
    }
    if (m_pHelper == nullptr)
        return;
    m_pHelper->OnDragEnd(flags);
    CRect rect(m_ptDragStart, m_ptDragCurrent);
    rect.NormalizeRect();
    // IsRectEmpty is also true for a purely horizontal or vertical drag, such as (10,10) to
    // (30,10), so the helper must agree that it was a click before the point is selected.
    if (m_pHelper->IsClick() && rect.IsRectEmpty())
        SelectAtPoint(flags, m_ptDragCurrent);
}

bool CCurveNodeMt::OnDragFinished()
{
    // The helper lasts for one drag and is released before the repaint; OnPress makes the next
    // one.
    m_pHelper.reset();
    if (m_pView != nullptr)
        m_pView->InvalidateClient();
    return CNodeMt::OnDragFinished();
}

void CCurveNodeMt::OnDoubleClick(const CPoint& layout)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    NodeRef ref;
    double t = 0;
    CPoint on;
    if (pSelection == nullptr || m_pDoc == nullptr || !HitTestSegment(layout, ref, t, on))
        return;
    CCurveEditInterface* pEdit = EditOf(*pSelection, ref.object);
    if (pEdit == nullptr || !pEdit->CanEditNodes())
        return;
    // The new node shifts the indexes of those after it, so references kept in the list could
    // point at the wrong nodes.
    ClearSelectedNodes();
    static const CResourceString editCurve(IDS_UNDO_EDIT_CURVE);
    // The scope opens before BeginCurveEdit and lasts until the function returns, so the insertion
    // and the change notice both fall within it.
    CDocEditScope scope(*m_pDoc, &editCurve.Get());
    Q2DPolyCurve* pCurves = pEdit->BeginCurveEdit();
    // The curves are fetched anew for editing, so the curve index from the hit test is checked
    // against this array.
    if (pCurves != nullptr && ref.curve < pCurves->GetSize())
        pCurves->GetAt(ref.curve)->AppendNode(ref.node, on, t);
    CurvesChanged(m_pDoc, pEdit);
}

void CCurveNodeMt::OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    // Tab and Delete are not handled here during a node drag, since the helper was built for the
    // current nodes; they pass to the base class instead.
    if (key == VK_TAB && m_nHitCode != HitNodeDrag) {
        StepSelectedNodes(IsShiftDown());
        return;
    }
    if (key == VK_DELETE && m_nHitCode != HitNodeDrag && pSelection != nullptr &&
        pSelection->GetSelectedNodes().Count() > 0) {
        // Deletion goes out as the same command id that the context toolbar offers, so both take
        // one route.
        SendCommand(kDeleteNode);
        return;
    }
    CNodeMt::OnKeyDown(pView, key, repeat, flags);
}

void CCurveNodeMt::FillContextToolbarIds()
{
    ResetContextToolbarIds();
    const UINT ids[] = { 1199, 183, 1748, 0, 184, 0, 1747, 0, 32891, 32892, 0, kDeleteNode, 0,
                         32896, 32893, 32894, 32895, 1606 };
    for (UINT id : ids)
        AddContextToolbarId(id);
}

// --- drawing --------------------------------------------------------------------------------

void CCurveNodeMt::DrawNode(CDC& dc, const CPoint& spreadPoint, bool filled)
{
    const CPoint w = ToWindow(spreadPoint);
    CBrush brush(m_handleColour);
    CPen pen(PS_SOLID, 1, m_handleColour);
    CPen* pOldPen = filled ? static_cast<CPen*>(dc.SelectStockObject(NULL_PEN)) : dc.SelectObject(&pen);
    CGdiObject* pOldBrush = filled ? dc.SelectObject(&brush) : dc.SelectStockObject(WHITE_BRUSH);
    // Right and bottom are exclusive: for x = 100 the hollow marker covers pixels 98 to 102, five
    // wide and centred on the node.
    dc.Rectangle(w.x - 2, w.y - 2, w.x + 3, w.y + 3);
    // The previous objects go back before the local pen and brush are destroyed, as GDI must not
    // delete an object still selected into a context.
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

void CCurveNodeMt::DrawNodes(CDC& dc)
{
    CSelection* pSelection = m_pView->GetSelection();
    // Markers are painted over what is there, so repeated drawing does not erase them, unlike the
    // handles.
    const int oldRop = dc.SetROP2(R2_COPYPEN);
    CSelectionNodeIterator it;
    for (it.Init(*pSelection, true, false, false); !it.IsDone(); it.Next()) {
        const bool filled = pSelection->GetSelectedNodes().Contains(it.GetRef()) ||
                            (m_bDragging && m_pHelper != nullptr && m_pHelper->IsMarked(it.GetRef()));
        DrawNode(dc, it.GetPoint(), filled);
    }
    dc.SetROP2(oldRop);
}

void CCurveNodeMt::DrawNodeHandles(CDC& dc)
{
    CSelection* pSelection = m_pView->GetSelection();
    const NodeRefList& nodes = pSelection->GetSelectedNodes();
    // Handles appear only for exactly one selected node, which also keeps them in step with the
    // handle test in HitTestNode.
    if (nodes.Count() != 1)
        return;
    const Q2DCurve* pCurve = pSelection->GetNodeCurve(nodes[0]);
    if (pCurve == nullptr)
        return;
    Q2DCurve around;
    pCurve->GetNeighbors(nodes[0].node, around);
    CPen pen(PS_DOT, 1, m_handleColour);
    CBrush brush(m_handleColour);
    CPen* pOldPen = dc.SelectObject(&pen);
    CBrush* pOldBrush = dc.SelectObject(&brush);
    // Drawing the same handles twice restores the screen, which ChangeNodeShown uses to erase
    // them. The mode is set here so the result does not depend on the caller's.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    for (INT_PTR i = 0; i < around.GetPointCount(); ++i) {
        const WORD role = around.GetType(i) & Q2DPR_MASK;
        if (role != Q2DPR_LEAVE && role != Q2DPR_ARRIVE)
            continue;
        const INT_PTR node = role == Q2DPR_LEAVE ? i - 1 : i + 1;
        // A control point at the edge of the neighbour curve may have its node outside it; no line
        // can be drawn then, so it is skipped.
        if (node < 0 || node >= around.GetPointCount())
            continue;
        const CPoint a = ToWindow(around.GetPoint(node)), b = ToWindow(around.GetPoint(i));
        dc.MoveTo(a);
        dc.LineTo(b);
        dc.Ellipse(b.x - 2, b.y - 2, b.x + 3, b.y + 3);
    }
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

void CCurveNodeMt::DrawPaths(CDC& dc)
{
    CSelection* pSelection = m_pView->GetSelection();
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    for (int o = 0; o < pSelection->GetCount(); ++o) {
        CCurveEditInterface* pEdit = EditOf(*pSelection, o);
        const Q2DPolyCurve* pCurves = pEdit != nullptr ? pEdit->GetEditCurves() : nullptr;
        if (pCurves == nullptr)
            continue;
        // The handle colour can differ between objects, so each gets its own pen, deselected again
        // before the loop destroys it.
        CPen pen(PS_DOT, 1, GetObjectHandleColour(pSelection->GetItem(o)));
        CPen* pOldPen = dc.SelectObject(&pen);
        for (INT_PTR c = 0; c < pCurves->GetSize(); ++c) {
            Q2DArrayPoint flat;
            pCurves->GetAt(c)->Expand(flat, 64);
            for (INT_PTR i = 0; i < flat.GetSize(); ++i)
                flat[i] = ToWindow(flat[i]);
            // Polyline needs at least two points, so a curve that flattens to fewer draws nothing.
            if (flat.GetSize() > 1)
                dc.Polyline(flat.GetData(), static_cast<int>(flat.GetSize()));
        }
        dc.SelectObject(pOldPen);
    }
    dc.SelectObject(pOldBrush);
    dc.SetBkMode(oldMode);
}

void CCurveNodeMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    if (pScreen == nullptr || pScreen->GetDeviceDC() == nullptr || pView == nullptr)
        return;
    CDC& dc = *CDC::FromHandle(pScreen->GetDeviceDC());
    const int spread = Spread();
    // During a drag the helper draws the feedback in place of nodes, handles and paths. A pan
    // falls through to the normal drawing.
    if (m_bDragging && m_nHitCode != HitPan) {
        if (m_pHelper != nullptr && spread >= 0) {
            CRect drag(m_ptDragStart, m_ptDragCurrent);
            drag.NormalizeRect();
            m_pHelper->Draw(dc, drag, GetSpreadToLayout(spread));
        }
        if (m_nHitCode != HitNodeMarquee)
            DrawSelection(&dc, 4);
        return;
    }
    if (spread >= 0) {
        DrawNodes(dc);
        DrawNodeHandles(dc);
        DrawPaths(dc);
    }
    if (pView->GetFeedbackSuspendCount() == 0)
        DrawSelection(&dc, 4);
    else if (erasing)
        OnSelectionChanged(pView->GetSelection(), 4);
}

bool CCurveNodeMt::GetCursor(HCURSOR& cursor)
{
    const bool helpful = CPreferences::View().IsHelpfulCursors();
    int id = 0;
    switch (m_nHitCode) {
    case HitSelection:
        id = 148;
        break;
    case HitNode:
    case HitControlPoint:
        id = helpful ? 212 : 238;
        break;
    case HitSegment:
        id = helpful ? 269 : 268;
        break;
    case HitNodeDrag:
    case HitNodeMarquee:
        id = m_pHelper != nullptr ? m_pHelper->GetCursorId() : 0;
        break;
    default:
        break;
    }
    // Zero means that this tool has no cursor for the hit code, including a drag code without a
    // helper, and the base class chooses.
    if (id == 0)
        return CNodeMt::GetCursor(cursor);
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(id) : nullptr;
    // The system arrow stands in when the resource cannot be loaded.
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_ARROW);
    return true;
}

bool CCurveNodeMt::GetStatusText(CString& text, CSelectionBox& box)
{
    switch (m_nHitCode) {
    case HitNode:
    case HitControlPoint:
        text.LoadString(IDS_NODE_MOVE_HANDLE);
        return true;
    case HitSegment:
        text.LoadString(IDS_NODE_RESHAPE);
        return true;
    case HitNodeDrag:
    case HitNodeMarquee:
        if (m_pHelper != nullptr) {
            text.LoadString(m_pHelper->GetHint());
            return true;
        }
        // Without a helper there is no drag hint, so the base class supplies the text.
        break;
    default:
        break;
    }
    return CNodeMt::GetStatusText(text, box);
}

