/*
 * Carries out the node commands on the curves of selected objects: setting a corner kind,
 * straightening, closing, breaking open and deleting nodes. Each command finds its target through
 * node references, which hold an object index in the selection, a sub-curve index and a point
 * index. Points change only between BeginCurveEdit and EndCurveEdit, and the changes are grouped
 * into one edit of the document. Removing points, sub-curves or objects shifts the indices behind
 * them, so the commands either correct the remaining references or work from the last one back.
 * The update handlers only read the curves to set command states.
 */
#include "commands/targets/objects/CurveEditCt.h"

#include "Vectrine/LineToolsRes.h"
#include "Vectrine/ShapeEditRes.h"
#include "model/base/ResourceString.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/CurveEditInterface.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/selection/NodeRefList.h"
#include "model/selection/Selection.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"
#include "model/undo/UndoNothing.h"
#include "model/undo/UndoRem.h"
#include "view/VectrineView.h"

#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>

#include <vector>

IMPLEMENT_DYNAMIC(CCurveEditCt, CBaseCt)

BEGIN_MESSAGE_MAP(CCurveEditCt, CBaseCt)
    ON_COMMAND(ID_NODE_DELETE, &CCurveEditCt::OnDeleteNode)
    ON_UPDATE_COMMAND_UI(ID_NODE_DELETE, &CCurveEditCt::OnUpdateDeleteNode)
    ON_COMMAND(ID_NODE_CLOSE_CURVE, &CCurveEditCt::OnCloseCurve)
    ON_UPDATE_COMMAND_UI(ID_NODE_CLOSE_CURVE, &CCurveEditCt::OnUpdateCloseCurve)
    ON_COMMAND(ID_NODE_BREAK_CURVE, &CCurveEditCt::OnBreakCurve)
    ON_UPDATE_COMMAND_UI(ID_NODE_BREAK_CURVE, &CCurveEditCt::OnUpdateBreakCurve)
    ON_COMMAND_RANGE(ID_NODE_SHARP, ID_NODE_STRAIGHTEN, &CCurveEditCt::OnSetType)
    ON_UPDATE_COMMAND_UI_RANGE(ID_NODE_SHARP, ID_NODE_STRAIGHTEN, &CCurveEditCt::OnUpdateSetType)
    ON_COMMAND_RANGE(ID_NODE_SMART, ID_NODE_SMART, &CCurveEditCt::OnSetType)
    ON_UPDATE_COMMAND_UI(ID_NODE_SMART, &CCurveEditCt::OnUpdateSetType)
    ON_UPDATE_COMMAND_UI(IDC_FREEHAND_SMOOTHNESS, &CCurveEditCt::OnUpdateSmoothness)
END_MESSAGE_MAP()

namespace {

// Resolves an object index to its curve interface, or null when the index is outside the
// selection, the object has no such interface, or it is not editable at present. The commands call
// it again for each object, so a stale index ends as a skipped reference.
CCurveEditInterface* NodeEditOf(const CSelection& selection, int object)
{
    if (object < 0 || object >= selection.GetCount())
        return nullptr;
    auto* pEdit = dynamic_cast<CCurveEditInterface*>(selection.GetItem(object));
    return pEdit != nullptr && pEdit->IsCurveEditable() ? pEdit : nullptr;
}

// Looks at the present curves without opening an edit, so the update handlers can use it. Object
// and sub-curve indices are checked here; the point index is left to the caller.
const Q2DCurve* NodeCurveOf(const CSelection& selection, const NodeRef& ref)
{
    const CCurveEditInterface* pEdit = NodeEditOf(selection, ref.object);
    const Q2DPolyCurve* pCurves = pEdit != nullptr ? pEdit->GetEditCurves() : nullptr;
    return pCurves != nullptr && ref.curve >= 0 && ref.curve < pCurves->GetSize() ? pCurves->GetAt(ref.curve) : nullptr;
}

// Masks off the corner kind that shares the type word with the role. An index outside the curve
// gives 0 instead of a read out of bounds, so the straightening code can probe neighbours past
// either end.
WORD PointRole(const Q2DCurve& curve, INT_PTR i)
{
    return i >= 0 && i < curve.GetPointCount() ? static_cast<WORD>(curve.GetType(i) & Q2DPR_MASK) : 0;
}

// The segment after the node is straight: the next point is a node.
bool LineAfterNode(const Q2DCurve& curve, INT_PTR node)
{
    return node + 1 < curve.GetPointCount() && curve.IsOnCurve(node + 1);
}

// The command's corner kind: 0 straighten, 1 sharp ... 4 smart.
int CornerKindOf(UINT id)
{
    // Kinds 1 to 4 are passed on unchanged to ChangeOnCurveType and compared with
    // GetPointMoveType, so they must stay equal to the library's numbers; 0 is handled here alone.
    // An id without a case counts as smart.
    switch (id) {
    case ID_NODE_STRAIGHTEN: return 0;
    case ID_NODE_SHARP: return 1;
    case ID_NODE_SMOOTH: return 2;
    case ID_NODE_SYMMETRIC: return 3;
    default: return 4;
    }
}

// On-curve nodes of a sub-curve; a closed curve's stored closing point is
// its first node again and counts once.
int CountCurveNodes(const Q2DCurve& curve)
{
    // A closed triangle of straight lines is stored as four points, the last equal to the first,
    // and gives 4 - 1 = 3. Control points add nothing.
    int nodes = 0;
    for (INT_PTR i = 0; i < curve.GetPointCount(); ++i)
        nodes += curve.IsOnCurve(i) ? 1 : 0;
    const INT_PTR n = curve.GetPointCount();
    if (curve.IsClosed() && n > 1 && curve.GetPoint(n - 1) == curve.GetPoint(0))
        --nodes;
    return nodes;
}

// MulDiv multiplies in 64 bits and rounds to the nearest unit: from 10 to 110 the thirds are 43
// and 77.
int ThirdOf(int from, int to, int parts) { return from + ::MulDiv(to - from, parts, 3); }

// The segment after node a becomes straight by losing its control points.
void StraightenByDropping(Q2DCurve& curve, INT_PTR a)
{
    // On a closed curve the first point and the closing point are the same node, so both indices
    // mean the segment that starts at point 0. The second branch handles that segment; the first
    // handles the others and open curves.
    const INT_PTR n = curve.GetPointCount();
    const bool end = a == 0 || a == n - 1;
    if ((!curve.IsClosed() || !end) && PointRole(curve, a + 1) == Q2DPR_LEAVE) {
        // A line can't share a smooth joint with a curve, so the node turns sharp if a curved
        // segment arrives at it. The same goes for a + 3, the node at the segment's far end, if
        // another curve leaves it. Both must happen before the removal, which moves the far node
        // to a + 1. With nodes at 0, 3 and 6 and a = 0, node 3 turns sharp, points 1 and 2 go, and
        // it becomes point 1.
        if (a > 1 && PointRole(curve, a - 1) == Q2DPR_ARRIVE)
            curve.ChangeOnCurveType(a, Q2DNK_SHARP);
        if (a < n - 5 && PointRole(curve, a + 4) == Q2DPR_LEAVE)
            curve.ChangeOnCurveType(a + 3, Q2DNK_SHARP);
        curve.RemovePoints(a + 1, 2);
    } else if (curve.IsClosed() && end && PointRole(curve, 1) == Q2DPR_LEAVE) {
        // Point 4 is the control point leaving the segment's far node, and n - 2 is the one
        // arriving at the closing point. Their types are written directly, role and kind together,
        // while the indices still count the two points about to go.
        if (n > 4 && PointRole(curve, 4) == Q2DPR_LEAVE)
            curve.SetType(4, Q2DPR_LEAVE | Q2DNK_SHARP);
        if (PointRole(curve, n - 2) == Q2DPR_ARRIVE)
            curve.SetType(n - 2, Q2DPR_ARRIVE | Q2DNK_SHARP);
        curve.RemovePoints(1, 2);
    }
}

// An object that keeps every segment cubic: the control points go to one
// and two thirds of the straight line instead.
void StraightenByThirds(Q2DCurve& curve, INT_PTR a)
{
    // Needs a complete cubic segment: node, two control points, node. A last node or a segment
    // that is already a line is left as it is.
    if (a + 3 >= curve.GetPointCount() || PointRole(curve, a + 1) != Q2DPR_LEAVE)
        return;
    // Both ends turn sharp first and the control points are placed last, so their final positions
    // are the thirds. The point count stays the same, and no node reference has to move.
    curve.ChangeOnCurveType(a, Q2DNK_SHARP);
    curve.ChangeOnCurveType(a + 3, Q2DNK_SHARP);
    const CPoint p = curve.GetPoint(a), q = curve.GetPoint(a + 3);
    curve.SetPoint(a + 1, CPoint(ThirdOf(p.x, q.x, 1), ThirdOf(p.y, q.y, 1)));
    curve.SetPoint(a + 2, CPoint(ThirdOf(p.x, q.x, 2), ThirdOf(p.y, q.y, 2)));
}

} // namespace

// Returns 0 when no selected node has the kind, 1 when all have it and 2 when they are mixed, the
// values SetCheck takes for clear, checked and indeterminate. A reference that resolves to no
// curve still counts in the total, so it can turn a 1 into a 2.
int CCurveEditCt::GetTypeState(int kind) const
{
    const CSelection* pSelection = GetSelection();
    if (pSelection == nullptr)
        return 0;
    const NodeRefList& nodes = pSelection->GetSelectedNodes();
    int with = 0;
    for (int i = 0; i < nodes.Count(); ++i) {
        const Q2DCurve* pCurve = NodeCurveOf(*pSelection, nodes[i]);
        if (pCurve == nullptr)
            continue;
        const bool has = kind == 0 ? LineAfterNode(*pCurve, nodes[i].node) : pCurve->GetPointMoveType(nodes[i].node) == kind;
        with += has ? 1 : 0;
    }
    return with == 0 ? 0 : with == nodes.Count() ? 1 : 2;
}

void CCurveEditCt::OnUpdateSetType(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    const bool any = pSelection != nullptr && pSelection->GetSelectedNodes().Count() > 0;
    pCmdUI->Enable(any);
    pCmdUI->SetCheck(any ? GetTypeState(CornerKindOf(pCmdUI->m_nID)) : 0);
}

// The freehand tool's class is looked up by its runtime name, so this code needs no header for it.
// If no class is registered under that name, the control stays disabled.
void CCurveEditCt::OnUpdateSmoothness(CCmdUI* pCmdUI)
{
    const CRuntimeClass* pFreehand = CRuntimeClass::FromName("CFreehandMt");
    pCmdUI->Enable(pFreehand != nullptr && m_pView != nullptr && m_pView->IsCurrentTool(pFreehand));
}

void CCurveEditCt::OnSetType(UINT id) { SetType(CornerKindOf(id)); }

void CCurveEditCt::SetType(int kind)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetSelectedNodes().Count() == 0)
        return;
    const CString description = CResourceString(IDS_UNDO_EDIT_CURVE).Get();
    CDocEditScope scope(*m_pDoc, &description);
    // Works on a copy of the references, because their point indices are corrected as the curves
    // shrink. The selection's own list is rebuilt from the copy after the loop.
    std::vector<NodeRef> refs;
    const NodeRefList& selected = pSelection->GetSelectedNodes();
    for (int i = 0; i < selected.Count(); ++i)
        refs.push_back(selected[i]);
    for (size_t r = 0; r < refs.size(); ++r) {
        const NodeRef ref = refs[r];
        CCurveEditInterface* pEdit = NodeEditOf(*pSelection, ref.object);
        if (pEdit == nullptr)
            continue;
        Q2DPolyCurve* pCurves = pEdit->BeginCurveEdit();
        // The indices are checked against the curves of the open edit. Even when this fails the
        // edit is closed before moving on, so each BeginCurveEdit keeps its EndCurveEdit.
        if (pCurves == nullptr || ref.curve < 0 || ref.curve >= pCurves->GetSize() || ref.node < 0 ||
            ref.node >= pCurves->GetAt(ref.curve)->GetPointCount()) {
            pEdit->EndCurveEdit();
            continue;
        }
        Q2DCurve& curve = *pCurves->GetAt(ref.curve);
        const bool lineBefore = LineAfterNode(curve, ref.node);
        const INT_PTR count = curve.GetPointCount();
        // Kinds 1 to 4 only change the node. Straightening changes the segment after it: the
        // control points are dropped if the object allows its node types to change, and otherwise
        // moved onto the line.
        if (kind != 0)
            curve.ChangeOnCurveType(ref.node, kind);
        else if (pEdit->CanChangeNodeType())
            StraightenByDropping(curve, ref.node);
        else
            StraightenByThirds(curve, ref.node);
        // Later references of the same sub-curve follow the points that went.
        const int shift = static_cast<int>(curve.GetPointCount() - count);
        // With nodes 0 and 3 of a seven-point cubic curve selected, straightening node 0 removes
        // two points, so shift is -2 and the second reference moves from 3 to 1. Without this it
        // would straighten from the wrong point. References to other sub-curves or objects are
        // unaffected.
        if (shift != 0 || lineBefore != LineAfterNode(curve, ref.node))
            for (size_t later = r + 1; later < refs.size(); ++later)
                if (refs[later].object == ref.object && refs[later].curve == ref.curve && refs[later].node > ref.node)
                    refs[later].node += shift;
        pEdit->EndCurveEdit();
    }
    NodeRefList& nodes = pSelection->GetSelectedNodes();
    nodes.Clear();
    for (const NodeRef& ref : refs)
        nodes.Add(ref);
    pSelection->SetDirty();
}

// Enabled as soon as one open sub-curve is found in an object that allows closing; the loops stop
// there. Selected nodes play no part.
void CCurveEditCt::OnUpdateCloseCurve(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    bool open = false;
    for (int i = 0; pSelection != nullptr && i < pSelection->GetCount() && !open; ++i) {
        const CCurveEditInterface* pEdit = NodeEditOf(*pSelection, i);
        const Q2DPolyCurve* pCurves = pEdit != nullptr && pEdit->CanCloseCurves() ? pEdit->GetEditCurves() : nullptr;
        for (INT_PTR k = 0; pCurves != nullptr && k < pCurves->GetSize() && !open; ++k)
            open = !pCurves->GetAt(k)->IsClosed();
    }
    pCmdUI->Enable(open);
}

// Closes each open sub-curve of the selected objects that allow it, whether or not nodes are
// selected. Sub-curves already closed are passed over, so they get no second close.
void CCurveEditCt::OnCloseCurve()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    const CString description = CResourceString(IDS_UNDO_EDIT_CURVE).Get();
    CDocEditScope scope(*m_pDoc, &description);
    for (int i = 0; i < pSelection->GetCount(); ++i) {
        CCurveEditInterface* pEdit = NodeEditOf(*pSelection, i);
        if (pEdit == nullptr || !pEdit->CanCloseCurves())
            continue;
        Q2DPolyCurve* pCurves = pEdit->BeginCurveEdit();
        for (INT_PTR k = 0; pCurves != nullptr && k < pCurves->GetSize(); ++k)
            if (!pCurves->GetAt(k)->IsClosed())
                pCurves->GetAt(k)->AddClose();
        pEdit->EndCurveEdit();
    }
}

void CCurveEditCt::OnUpdateBreakCurve(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    bool enable = pSelection != nullptr && pSelection->GetSelectedNodes().Count() == 1;
    if (enable) {
        const CCurveEditInterface* pEdit = NodeEditOf(*pSelection, pSelection->GetSelectedNodes()[0].object);
        const Q2DPolyCurve* pCurves = pEdit != nullptr ? pEdit->GetEditCurves() : nullptr;
        enable = pCurves != nullptr && pCurves->GetSize() == 1;
    }
    pCmdUI->Enable(enable);
}

void CCurveEditCt::OnBreakCurve()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetSelectedNodes().Count() != 1)
        return;
    const NodeRef ref = pSelection->GetSelectedNodes()[0];
    CCurveEditInterface* pEdit = NodeEditOf(*pSelection, ref.object);
    // The full conditions are tested before the edit scope opens, since the update handler looks
    // only for one selected node and a single sub-curve. The node must also be on the curve, not a
    // control point.
    if (pEdit == nullptr || !pEdit->CanEditNodes() || !pEdit->CanCloseCurves() || !pEdit->CanBreakCurves())
        return;
    const Q2DPolyCurve* pPresent = pEdit->GetEditCurves();
    if (pPresent == nullptr || pPresent->GetSize() != 1 || ref.curve != 0 || ref.node < 0 ||
        ref.node >= pPresent->GetAt(0)->GetPointCount() || !pPresent->GetAt(0)->IsOnCurve(ref.node))
        return;
    const CString description = CResourceString(IDS_UNDO_EDIT_CURVE).Get();
    CDocEditScope scope(*m_pDoc, &description);
    const int spread = pSelection->GetSpreadIndex();
    // Held apart from the selection, because sorting it later can change the object's index.
    CBaseDoPtr object = pSelection->GetItem(ref.object);
    Q2DPolyCurve* pCurves = pEdit->BeginCurveEdit();
    Q2DCurve& curve = *pCurves->GetAt(0);
    const INT_PTR n = curve.GetPointCount();
    if (curve.IsClosed()) {
        // Cut open at the node: it becomes the first and the last point.
        curve.Rotate(ref.node);
        curve.SetIsClosed(FALSE);
        pEdit->EndCurveEdit();
        return;
    }
    auto* pCurveObject = dynamic_cast<CPolyCurveDo*>(object.Get());
    // An end node of an open curve has nothing on one side, so there is nothing to split off. The
    // edit is already open here and has to be closed before returning.
    if (pCurveObject == nullptr || ref.node == 0 || ref.node == n - 1) {
        pEdit->EndCurveEdit();
        return;
    }
    // Two objects sharing the node: this one up to it, a copy from it on.
    Kernel::CPtr<CPolyCurveDo> rest(static_cast<CPolyCurveDo*>(pCurveObject->Clone()));
    // The copy was made above while the curve still had all its points. With n = 7 and node 3,
    // this removes the 3 points from 4 on and keeps 0 to 3, while the copy drops its first 3 and
    // keeps the old points 3 to 6. Both halves therefore contain the shared node.
    curve.RemovePoints(ref.node + 1, n - ref.node - 1);
    pEdit->EndCurveEdit();
    Q2DPolyCurve* pRestCurves = rest->BeginCurveEdit();
    pRestCurves->GetAt(0)->RemovePoints(0, ref.node);
    rest->EndCurveEdit();
    if (CSpread* pSpread = m_pDoc->GetSpread(spread))
        pSpread->AddObject(rest.Get());
    auto* pAdded = new CUndoAdd(m_pDoc, spread);
    pAdded->Add(rest.Get());
    UndoDoc::AddUndoEvent(m_pDoc, pAdded, nullptr);
    m_pDoc->BroadcastHint(DocHint::BeginEdit);
    pSelection->Add(rest.Get(), spread);
    m_pDoc->BroadcastHint(DocHint::EndEdit);
    // The new object joins the selection before the sort, and the index is looked up only after
    // it. Point ref.node is still valid in the first half, where it is now the last point.
    pSelection->Sort(CSelection::SortStacking);
    pSelection->GetSelectedNodes().Clear();
    pSelection->GetSelectedNodes().Add(NodeRef { pSelection->IndexOf(object.Get()), 0, ref.node });
    pSelection->SetDirty();
}

// --- Delete Node ------------------------------------------------------------------------------

void CCurveEditCt::OnUpdateDeleteNode(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    pCmdUI->Enable(pSelection != nullptr && pSelection->GetSelectedNodes().Count() > 0);
}

void CCurveEditCt::OnDeleteNode()
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr || m_pDoc == nullptr || pSelection->GetSelectedNodes().Count() == 0)
        return;
    // A copy, since the selection's list is cleared at the end. The loop below needs it ordered by
    // object, sub-curve and point, with the references of one sub-curve next to each other.
    NodeRefList nodes = pSelection->GetSelectedNodes();
    const int spread = pSelection->GetSpreadIndex();
    CVectrineDoc& doc = *m_pDoc;
    // The group and the hints opened here are closed at the end of the method, so nothing in
    // between may return early.
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginEdit);
    doc.BroadcastHint(DocHint::ObjectsRemoving);
    doc.BroadcastHint(DocHint::BeginChange);
    const CString editCurve = CResourceString(IDS_UNDO_EDIT_CURVE).Get();
    // This event carries the undo text; the ones added later in the group pass none.
    UndoDoc::AddUndoEvent(&doc, new CUndoNothing, &editCurve);
    const bool single = nodes.Count() == 1;
    const NodeRef only = single ? nodes[0] : NodeRef();

    int editedObject = -1;  // the object whose edit is open
    CCurveEditInterface* pEdit = nullptr;
    Q2DPolyCurve* pCurves = nullptr;
    int recordedObject = -1;  // the last object recorded for undo
    // Closes the open edit, if there is one, and forgets its pointers, so the next reference has
    // to open its object anew. It is safe to call with no edit open.
    auto endEdit = [&]() {
        if (pEdit != nullptr)
            pEdit->EndCurveEdit();
        pEdit = nullptr;
        pCurves = nullptr;
        editedObject = -1;
    };
    // Remembering the last object is enough to record each one once, because the references of an
    // object are adjacent.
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
            // The state is copied before the edit opens: the record holds the curve as it was.
            pEdit = NodeEditOf(*pSelection, ref.object);
            if (pEdit == nullptr)
                continue;
            if (pEdit->CanEditNodes())
                recordEdit(ref.object);
            pCurves = pEdit->BeginCurveEdit();
            editedObject = ref.object;
        }
        if (pCurves == nullptr || ref.curve < 0 || ref.curve >= pCurves->GetSize())
            continue;
        Q2DCurve* pCurve = pCurves->GetAt(ref.curve);
        // The first (highest) reference of its sub-curve decides whether the sub-curve survives.
        const bool firstOfCurve = i + 1 >= nodes.Count() || nodes[i + 1].object != ref.object ||
                                  nodes[i + 1].curve != ref.curve;
        if (firstOfCurve) {
            // Counted before any node of this sub-curve is removed, so the node count and the
            // number selected belong to the same state. An open curve needs two nodes left and a
            // closed one three: deleting one corner of a closed triangle leaves 2 and removes the
            // sub-curve, while a closed square keeps 3 and stays.
            int selected = 0;
            for (int j = i; j >= 0 && nodes[j].object == ref.object && nodes[j].curve == ref.curve; --j)
                ++selected;
            const int left = CountCurveNodes(*pCurve) - selected;
            if (left < 2 || (pCurve->IsClosed() && left < 3)) {
                if (pCurves->GetSize() < 2) {
                    // Nothing of the object is left: it goes; a text on a
                    // curve leaves its text behind.
                    CBaseDoPtr object(pSelection->GetItem(ref.object));
                    // The edit ends before the object is recorded and removed, as pEdit and
                    // pCurves point into it. The replacement text is also made before the object
                    // leaves the spread.
                    endEdit();
                    auto* pRemoved = new CUndoRem(&doc, spread);
                    pRemoved->Add(object.Get());
                    UndoDoc::AddUndoEvent(&doc, pRemoved, nullptr);
                    Kernel::CPtr<CArtTextDo> text;
                    if (const auto* pCurveText = dynamic_cast<const CCurveTextDo*>(object.Get()))
                        text = pCurveText->ToArtText();
                    CSpread* pSpread = doc.GetSpread(spread);
                    if (pSpread != nullptr)
                        pSpread->RemoveObject(object.Get());
                    // Working backwards, the references still to come name lower object indices,
                    // which this removal doesn't move.
                    pSelection->RemoveAt(ref.object);
                    if (text != nullptr && pSpread != nullptr) {
                        text->SetDocumentRoot(&doc.GetStoryRoot());
                        pSpread->AddObject(text.Get());
                        auto* pAdded = new CUndoAdd(&doc, spread);
                        pAdded->Add(text.Get());
                        UndoDoc::AddUndoEvent(&doc, pAdded, nullptr);
                    }
                } else if (pEdit->CanEditNodes()) {
                    // Sub-curves with lower indices keep their places, so the remaining references
                    // to this object stay right.
                    pCurves->RemoveAt(ref.curve);
                }
                // Skips the other references to the sub-curve just dealt with; its index may now
                // belong to another sub-curve or object.
                while (i > 0 && nodes[i - 1].object == ref.object && nodes[i - 1].curve == ref.curve)
                    --i;
                continue;
            }
        }
        if (pEdit->CanEditNodes())
            pCurve->RemoveOnCurvePoint(ref.node);
    }
    endEdit();
    pSelection->GetSelectedNodes().Clear();
    if (single && only.object < pSelection->GetCount()) {
        // One node was deleted: its neighbour takes the selection, so Delete can go on.
        if (const Q2DCurve* pCurve = NodeCurveOf(*pSelection, only)) {
            NodeRef next = only;
            // After the removal the same index names the point that followed the deleted one. If
            // the last point went, the index steps back: deleting point 3 of a four-point polyline
            // selects point 2. A control point at that index is not selected.
            if (next.node >= pCurve->GetPointCount())
                next.node = static_cast<int>(pCurve->GetPointCount()) - 1;
            if (next.node >= 0 && pCurve->IsOnCurve(next.node))
                pSelection->GetSelectedNodes().Add(next);
        }
    }
    pSelection->SetDirty();
    doc.BroadcastHint(DocHint::EndEdit);
    doc.BroadcastHint(DocHint::EndChange);
    doc.BroadcastHint(DocHint::ObjectsAdded);
    doc.CloseCmdGroup();
}
