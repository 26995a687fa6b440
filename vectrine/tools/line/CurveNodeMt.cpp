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

CCurveEditInterface* EditOf(const CSelection& selection, int object)
{
    auto* pEdit = dynamic_cast<CCurveEditInterface*>(selection.GetItem(object));
    return pEdit != nullptr && pEdit->IsCurveEditable() ? pEdit : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CCurveNodeMt, CNodeMt)
    ON_COMMAND(kDeleteNode, &CCurveNodeMt::OnDeleteNode)
    ON_UPDATE_COMMAND_UI(kDeleteNode, &CCurveNodeMt::OnUpdateDeleteNode)
END_MESSAGE_MAP()

CCurveNodeMt::CCurveNodeMt() = default;
CCurveNodeMt::~CCurveNodeMt() = default;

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
    const Q2DLtGeneral toLayout = GetSpreadToLayout(Spread() < 0 ? 0 : Spread());
    CPoint la = a, lb = b;
    toLayout.ApplyTo(la);
    toLayout.ApplyTo(lb);
    return IsClose(la, lb, size);
}

void CCurveNodeMt::Activate(CVectrineView* pView)
{
    CNodeMt::Activate(pView);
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
                    ref.node = static_cast<int>(indexes[i]);
                    return true;
                }
            }
        }
    }
    CSelectionNodeIterator it;
    for (it.Init(*pSelection, true, false, false); !it.IsDone(); it.Next())
        if (IsSpreadClose(it.GetPoint(), point, 6)) {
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
    const int tolerance = m_pView->WindowToLayoutLength(6);
    for (int o = 0; o < pSelection->GetCount(); ++o) {
        CCurveEditInterface* pEdit = EditOf(*pSelection, o);
        const Q2DPolyCurve* pCurves = pEdit != nullptr ? pEdit->GetEditCurves() : nullptr;
        for (INT_PTR c = 0; pCurves != nullptr && c < pCurves->GetSize(); ++c) {
            INT_PTR segment = -1;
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
        const Q2DCurve* pCurve = pSelection->GetNodeCurve(ref);
        m_nHitCode = pCurve != nullptr && pCurve->IsOnCurve(ref.node) ? HitNode : HitControlPoint;
    } else if (HitTestSegment(layout, ref, t, on)) {
        m_nHitCode = HitSegment;
    } else {
        CNodeMt::HitTest(flags, layout);
    }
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
    DrawNodeHandles(dc);
    if (add)
        pSelection->GetSelectedNodes().Add(ref);
    else
        pSelection->GetSelectedNodes().Remove(ref);
    if (pCurve != nullptr && ref.node >= 0 && ref.node < pCurve->GetPointCount()) {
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
        if (!shift && !selected)
            ClearSelectedNodes();
        const Q2DCurve* pCurve = pSelection->GetNodeCurve(ref);
        if (pCurve != nullptr && pCurve->IsOnCurve(ref.node)) {
            if (!selected) {
                AddSelectedNode(ref);
            } else if (shift) {
                RemoveSelectedNode(ref);
                return;
            }
            m_pHelper = std::make_unique<CCurveNodeMtHandleDragHelper>(this, press);
        } else if (pCurve != nullptr) {
            const bool leaving = (pCurve->GetType(ref.node) & Q2DPR_MASK) == Q2DPR_LEAVE;
            AddSelectedNode(NodeRef { ref.object, ref.curve, ref.node + (leaving ? -1 : 1) });
            m_pHelper = std::make_unique<CCurveNodeMtNodeDragHelper>(this, ref, press);
        }
    } else if (HitTestSegment(layout, ref, t, on)) {
        ClearSelectedNodes();
        m_pHelper = std::make_unique<CCurveNodeMtCurveDragHelper>(this, ref, t, press);
    } else {
        if (!shift)
            ClearSelectedNodes();
        m_pHelper = std::make_unique<CCurveNodeMtMarqueeDragHelper>(this);
        code = HitNodeMarquee;
    }
    BeginDrag(code, flags, layout);
}

void CCurveNodeMt::OnDragStart()
{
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
    if (m_pHelper->IsClick() && rect.IsRectEmpty())
        SelectAtPoint(flags, m_ptDragCurrent);
}

bool CCurveNodeMt::OnDragFinished()
{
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
    ClearSelectedNodes();
    static const CResourceString editCurve(IDS_UNDO_EDIT_CURVE);
    CDocEditScope scope(*m_pDoc, &editCurve.Get());
    Q2DPolyCurve* pCurves = pEdit->BeginCurveEdit();
    if (pCurves != nullptr && ref.curve < pCurves->GetSize())
        pCurves->GetAt(ref.curve)->AppendNode(ref.node, on, t);
    CurvesChanged(m_pDoc, pEdit);
}

void CCurveNodeMt::OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    if (key == VK_TAB && m_nHitCode != HitNodeDrag) {
        StepSelectedNodes(IsShiftDown());
        return;
    }
    if (key == VK_DELETE && m_nHitCode != HitNodeDrag && pSelection != nullptr &&
        pSelection->GetSelectedNodes().Count() > 0) {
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
    dc.Rectangle(w.x - 2, w.y - 2, w.x + 3, w.y + 3);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

void CCurveNodeMt::DrawNodes(CDC& dc)
{
    CSelection* pSelection = m_pView->GetSelection();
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
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    for (INT_PTR i = 0; i < around.GetPointCount(); ++i) {
        const WORD role = around.GetType(i) & Q2DPR_MASK;
        if (role != Q2DPR_LEAVE && role != Q2DPR_ARRIVE)
            continue;
        const INT_PTR node = role == Q2DPR_LEAVE ? i - 1 : i + 1;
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
        CPen pen(PS_DOT, 1, GetObjectHandleColour(pSelection->GetItem(o)));
        CPen* pOldPen = dc.SelectObject(&pen);
        for (INT_PTR c = 0; c < pCurves->GetSize(); ++c) {
            Q2DArrayPoint flat;
            pCurves->GetAt(c)->Expand(flat, 64);
            for (INT_PTR i = 0; i < flat.GetSize(); ++i)
                flat[i] = ToWindow(flat[i]);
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
    if (id == 0)
        return CNodeMt::GetCursor(cursor);
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(id) : nullptr;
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
        break;
    default:
        break;
    }
    return CNodeMt::GetStatusText(text, box);
}

// --- Delete Node ----------------------------------------------------------------------------

namespace {

// On-curve nodes of a sub-curve; a closed curve's stored closing point is
// its first node again and counts once.
int CountNodes(const Q2DCurve& curve)
{
    int nodes = 0;
    for (INT_PTR i = 0; i < curve.GetPointCount(); ++i)
        nodes += curve.IsOnCurve(i) ? 1 : 0;
    const INT_PTR n = curve.GetPointCount();
    if (curve.IsClosed() && n > 1 && curve.GetPoint(n - 1) == curve.GetPoint(0))
        --nodes;
    return nodes;
}

} // namespace

void CCurveNodeMt::OnUpdateDeleteNode(CCmdUI* pCmdUI)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    pCmdUI->Enable(pSelection != nullptr && pSelection->GetSelectedNodes().Count() > 0);
}

void CCurveNodeMt::OnDeleteNode()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || m_pDoc == nullptr || pSelection->GetSelectedNodes().Count() == 0)
        return;
    NodeRefList nodes = pSelection->GetSelectedNodes();
    const int spread = pSelection->GetSpreadIndex();
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginEdit);
    doc.BroadcastHint(DocHint::ObjectsRemoving);
    doc.BroadcastHint(DocHint::BeginChange);
    static const CResourceString editCurve(IDS_UNDO_EDIT_CURVE);
    UndoDoc::AddUndoEvent(&doc, new CUndoNothing, &editCurve.Get());
    const bool single = nodes.Count() == 1;
    const NodeRef only = single ? nodes[0] : NodeRef();

    int editedObject = -1;             // the object whose edit is open
    CCurveEditInterface* pEdit = nullptr;
    Q2DPolyCurve* pCurves = nullptr;
    int recordedObject = -1;           // the last object recorded for undo
    auto endEdit = [&]() {
        if (pEdit != nullptr)
            pEdit->EndCurveEdit();
        pEdit = nullptr;
        pCurves = nullptr;
        editedObject = -1;
    };
    auto recordEdit = [&](int object) {
        if (recordedObject == object)
            return;
        recordedObject = object;
        auto* pRecord = new CUndoEdit(&doc, spread);
        pRecord->Add(pSelection->GetItem(object));
        UndoDoc::AddUndoEvent(&doc, pRecord, nullptr);
    };
    // Last to first: removing a node leaves the indices before it as they were.
    for (int i = nodes.Count() - 1; i >= 0; --i) {
        const NodeRef ref = nodes[i];
        if (ref.object != editedObject) {
            endEdit();
            if (ref.object < 0 || ref.object >= pSelection->GetCount())
                continue;
            // The state is copied before the edit opens: the record holds the curve as it was.
            pEdit = EditOf(*pSelection, ref.object);
            if (pEdit != nullptr && pEdit->CanEditNodes()) {
                recordEdit(ref.object);
                pCurves = pEdit->BeginCurveEdit();
                editedObject = ref.object;
            } else {
                pEdit = nullptr;
            }
        }
        if (pCurves == nullptr || ref.curve < 0 || ref.curve >= pCurves->GetSize())
            continue;
        Q2DCurve* pCurve = pCurves->GetAt(ref.curve);
        // The first (highest) reference of its sub-curve decides whether the sub-curve survives.
        const bool firstOfCurve = i + 1 >= nodes.Count() || nodes[i + 1].object != ref.object ||
                                  nodes[i + 1].curve != ref.curve;
        if (firstOfCurve) {
            int selected = 0;
            for (int j = i; j >= 0 && nodes[j].object == ref.object && nodes[j].curve == ref.curve; --j)
                ++selected;
            const int left = CountNodes(*pCurve) - selected;
            if (left < 2 || (pCurve->IsClosed() && left < 3)) {
                if (pCurves->GetSize() < 2) {
                    // Nothing of the object is left: it goes.
                    CBaseDoPtr object(pSelection->GetItem(ref.object));
                    endEdit();
                    // The edit record restored the curve before the object comes back.
                    auto* pRemoved = new CUndoRem(&doc, spread);
                    pRemoved->Add(object.Get());
                    UndoDoc::AddUndoEvent(&doc, pRemoved, nullptr);
                    if (CSpread* pSpread = doc.GetSpread(spread))
                        pSpread->RemoveObject(object.Get());
                    pSelection->RemoveAt(ref.object);
                } else {
                    pCurves->RemoveAt(ref.curve);
                }
                while (i > 0 && nodes[i - 1].object == ref.object && nodes[i - 1].curve == ref.curve)
                    --i;
                continue;
            }
        }
        pCurve->RemoveOnCurvePoint(ref.node);
    }
    endEdit();
    pSelection->GetSelectedNodes().Clear();
    if (single && only.object < pSelection->GetCount()) {
        // One node was deleted: its neighbour takes the selection, so Delete can go on.
        if (const auto* pEditAfter = EditOf(*pSelection, only.object)) {
            const Q2DPolyCurve* pAfter = pEditAfter->GetEditCurves();
            if (pAfter != nullptr && only.curve >= 0 && only.curve < pAfter->GetSize()) {
                const Q2DCurve* pCurve = pAfter->GetAt(only.curve);
                NodeRef next = only;
                if (next.node >= pCurve->GetPointCount())
                    next.node = static_cast<int>(pCurve->GetPointCount()) - 1;
                if (next.node >= 0 && pCurve->IsOnCurve(next.node))
                    pSelection->GetSelectedNodes().Add(next);
            }
        }
    }
    pSelection->SetDirty();
    doc.BroadcastHint(DocHint::EndEdit);
    doc.BroadcastHint(DocHint::EndChange);
    doc.BroadcastHint(DocHint::ObjectsAdded);
    doc.CloseCmdGroup();
    m_pView->InvalidateClient();
}
