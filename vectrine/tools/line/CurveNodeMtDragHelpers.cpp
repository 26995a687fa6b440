/*
 * Runs the curve node tool's drags from press to release. A helper that reshapes curves copies the
 * affected pieces in its constructor; each update rebuilds the feedback from that untouched copy
 * and the whole offset since the press, and Draw paints the latest result. OnDragEnd applies the
 * offset stored by the last update to the document's curves, so without an update nothing moves.
 * The marquee differs: it gathers node references and touches no curve.
 */
#include "tools/line/CurveNodeMtDragHelpers.h"

#include "Vectrine/LineToolsRes.h"
#include "model/base/ResourceString.h"
#include "model/document/VectrineDoc.h"
#include "model/undo/DocEditScope.h"
#include "model/objects/BaseDo.h"
#include "model/objects/CurveEditInterface.h"
#include "tools/line/CurveNodeMt.h"
#include "tools/line/CurvesChanged.h"
#include "model/selection/SelectionNodeIterator.h"
#include "view/VectrineView.h"
#include "model/selection/Selection.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Turns the object index of a NodeRef into its editing interface. An index outside the selection,
// an object without the interface and one that is not editable all give null.
CCurveEditInterface* SelectedEdit(CSelection* pSelection, int object)
{
    if (pSelection == nullptr || object < 0 || object >= pSelection->GetCount())
        return nullptr;
    auto* pEdit = dynamic_cast<CCurveEditInterface*>(pSelection->GetItem(object));
    return pEdit != nullptr && pEdit->IsCurveEditable() ? pEdit : nullptr;
}

const CString& EditCurveText()
{
    static const CResourceString text(IDS_UNDO_EDIT_CURVE);
    return text.Get();
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
LONG RoundToUnit(double v) { return static_cast<LONG>(std::floor(v + 0.5)); }

} // namespace

// --- marquee --------------------------------------------------------------------------------

bool CCurveNodeMtMarqueeDragHelper::OnDragUpdate(UINT, const CRect& drag, const Q2DLtGeneral& layoutToSpread)
{
    // A drag up or to the left swaps the sides, and the transform may swap them again, so the
    // rectangle is normalized before and after. Otherwise the comparisons below could match no
    // node.
    CRect area = drag;
    area.NormalizeRect();
    layoutToSpread.ApplyToMaxRect(area);
    area.NormalizeRect();
    m_marked.Clear();
    if (m_pSelection == nullptr)
        return false;
    CSelectionNodeIterator it;
    for (it.Init(*m_pSelection, true, false, false); !it.IsDone(); it.Next()) {
        // All four edges count as inside: with left 10 and right 20, a node at x 20 is within the
        // limits. CRect::PtInRect would leave out the right and bottom edges.
        const CPoint p = it.GetPoint();
        if (p.x >= area.left && p.x <= area.right && p.y >= area.top && p.y <= area.bottom)
            m_marked.Add(it.GetRef());
    }
    return false;
}

void CCurveNodeMtMarqueeDragHelper::OnDragEnd(UINT)
{
    if (m_pSelection != nullptr)
        m_pSelection->GetSelectedNodes().AddAll(m_marked);
}

// The rectangle goes from layout to window through the view, so the transform is unused.
// DrawFocusRect inverts pixels, so a second call with the same rectangle takes the first away.
void CCurveNodeMtMarqueeDragHelper::Draw(CDC& dc, const CRect& drag, const Q2DLtGeneral&)
{
    CVectrineView* pView = m_pTool->GetView();
    if (pView == nullptr)
        return;
    CRect window(pView->LayoutToWindow(drag.TopLeft()), pView->LayoutToWindow(drag.BottomRight()));
    window.NormalizeRect();
    dc.DrawFocusRect(window);
}

UINT CCurveNodeMtMarqueeDragHelper::GetHint() const { return IDS_NODE_MARQUEE_HINT; }

// --- node mover -----------------------------------------------------------------------------

CCurveNodeMtHandleDragHelper::CCurveNodeMtHandleDragHelper(CCurveNodeMt* pTool, const CPoint& press)
    : CCurveNodeMtDragHelper(pTool)
{
    // Group the selected nodes by object and sub-curve, in list order.
    std::map<std::pair<int, int>, std::vector<INT_PTR>> groups;
    // The map sorts its keys, so a separate list keeps the order of first appearance. Nodes 3 and
    // 5 of curve (0,0) with node 2 of curve (0,1) between them give the groups {3,5} and {2}, in
    // that order.
    std::vector<std::pair<int, int>> order;
    const NodeRefList& nodes = m_pSelection->GetSelectedNodes();
    for (int i = 0; i < nodes.Count(); ++i) {
        const std::pair<int, int> key(nodes[i].object, nodes[i].curve);
        if (groups.find(key) == groups.end())
            order.push_back(key);
        groups[key].push_back(nodes[i].node);
    }
    for (const auto& key : order) {
        const Q2DCurve* pCurve = m_pSelection->GetNodeCurve(NodeRef { key.first, key.second, 0 });
        if (pCurve == nullptr)
            continue;
        const std::vector<INT_PTR>& listed = groups[key];
        // A lone node needs just the piece around it, and its index is translated to that piece.
        // Several nodes get a clone of the whole curve, where the listed indices still hold. Both
        // branches add to both lists, because entry c of m_workNodes belongs to curve c of m_work.
        if (listed.size() == 1) {
            auto* pAround = new Q2DCurve;
            const INT_PTR at = pCurve->GetNeighbors(listed[0], *pAround);
            m_work.Add(pAround);
            m_workNodes.push_back({ at });
        } else {
            m_work.Add(pCurve->Clone());
            m_workNodes.push_back(listed);
        }
    }
    SetAnchor(press);
}

// Tests the real curve, which this helper does not move before the release, so the whole offset is
// added to the stored point. The object must have a single open curve with the one selected node
// at an end. With five points, node 4 is compared with point 0 and node 0 with point 4.
bool CCurveNodeMtHandleDragHelper::CanClose(const CSize& offset) const
{
    const NodeRefList& nodes = m_pSelection->GetSelectedNodes();
    if (nodes.Count() != 1 || !m_bClosingAllowed)
        return false;
    const NodeRef& ref = nodes[0];
    const Q2DPolyCurve* pCurves = m_pSelection->GetNodeCurves(ref);
    if (pCurves == nullptr || pCurves->GetSize() != 1)
        return false;
    const Q2DCurve& curve = *pCurves->GetAt(0);
    const INT_PTR last = curve.GetPointCount() - 1;
    if (curve.IsClosed() || last < 1 || (ref.node != 0 && ref.node != last))
        return false;
    const CPoint moved = curve.GetPoint(ref.node) + offset;
    const CPoint other = curve.GetPoint(ref.node == 0 ? last : 0);
    return m_pTool->IsSpreadClose(moved, other, 7);
}

bool CCurveNodeMtHandleDragHelper::OnDragUpdate(UINT flags, const CRect& drag, const Q2DLtGeneral&)
{
    // The move in spread units: layout and spread share their scale.
    m_offset = SnapDelta(flags, drag.BottomRight() - drag.TopLeft());
    // Starting again from m_work keeps the offset from adding up: moves of 5 and then 8 units
    // since the press show the node at 8, not 13.
    m_pMoved = std::make_unique<Q2DPolyCurve>(m_work);
    for (INT_PTR c = 0; c < m_pMoved->GetSize(); ++c) {
        Q2DCurve& curve = *m_pMoved->GetAt(c);
        for (INT_PTR node : m_workNodes[static_cast<size_t>(c)])
            if (node >= 0 && node < curve.GetPointCount())
                curve.SetPoint(node, curve.GetPoint(node) + m_offset);
        curve.UpdateSmartPoints(FALSE);
    }
    if (CanClose(m_offset)) {
        const int before = m_nCursorId;
        m_nCursorId = m_bHelpfulCursors ? 237 : 236;
        return m_nCursorId != before;
    }
    return UpdateSnapCursor();
}

void CCurveNodeMtHandleDragHelper::OnDragEnd(UINT)
{
    // A press without a move leaves before the scope opens, so it adds no undo step.
    if (m_offset == CSize(0, 0) || m_pDoc == nullptr)
        return;
    CDocEditScope scope(*m_pDoc, &EditCurveText());
    const NodeRefList& nodes = m_pSelection->GetSelectedNodes();
    if (CanClose(m_offset)) {
        const NodeRef ref = nodes[0];
        CCurveEditInterface* pEdit = SelectedEdit(m_pSelection, ref.object);
        Q2DCurve& curve = *pEdit->BeginCurveEdit()->GetAt(0);
        const INT_PTR last = curve.GetPointCount() - 1;
        // The dragged end takes the exact coordinates of the other end before the close; the drop
        // point itself is merely near it.
        curve.SetPoint(ref.node, curve.GetPoint(ref.node == 0 ? last : 0));
        curve.AddClose();
        CurvesChanged(m_pDoc, pEdit);
        return;
    }
    for (int i = 0; i < nodes.Count(); ++i) {
        const NodeRef ref = nodes[i];
        CCurveEditInterface* pEdit = SelectedEdit(m_pSelection, ref.object);
        Q2DPolyCurve* pCurves = pEdit != nullptr ? pEdit->BeginCurveEdit() : nullptr;
        if (pCurves != nullptr && ref.curve >= 0 && ref.curve < pCurves->GetSize()) {
            Q2DCurve& curve = *pCurves->GetAt(ref.curve);
            if (ref.node >= 0 && ref.node < curve.GetPointCount()) {
                curve.SetPoint(ref.node, curve.GetPoint(ref.node) + m_offset);
                curve.UpdateSmartPoints(TRUE);
            }
        }
        // The object hears of it after its last node.
        if (pEdit != nullptr && (i + 1 == nodes.Count() || nodes[i + 1].object != ref.object))
            CurvesChanged(m_pDoc, pEdit);
    }
}

void CCurveNodeMtHandleDragHelper::Draw(CDC& dc, const CRect&, const Q2DLtGeneral& spreadToLayout)
{
    const Q2DPolyCurve& curves = m_pMoved != nullptr ? *m_pMoved : m_work;
    for (INT_PTR c = 0; c < curves.GetSize(); ++c)
        DrawCurve(dc, *curves.GetAt(c), spreadToLayout, PS_DOT);
}

UINT CCurveNodeMtHandleDragHelper::GetHint() const { return IDS_NODE_MOVE_HINT; }

// --- control-point mover --------------------------------------------------------------------

CCurveNodeMtNodeDragHelper::CCurveNodeMtNodeDragHelper(CCurveNodeMt* pTool, const NodeRef& controlPoint,
                                                       const CPoint& press)
    : CCurveNodeMtDragHelper(pTool), m_ref(controlPoint)
{
    if (const Q2DCurve* pCurve = m_pSelection->GetNodeCurve(m_ref)) {
        // A leaving handle belongs to the node before it and an arriving one to the node after it.
        // In a cubic at indices 0 to 3, handle 1 gives node 0 and handle 2 gives node 3.
        const bool leaving = (pCurve->GetType(m_ref.node) & Q2DPR_MASK) == Q2DPR_LEAVE;
        const INT_PTR node = leaving ? m_ref.node - 1 : m_ref.node + 1;
        CArray<INT_PTR> indexes;
        // The list receives the original index of each copied point, and the search finds the
        // dragged handle in it: for 4, 5, 6 and handle 5, m_nIndex becomes 1.
        const INT_PTR at = pCurve->GetNeighbors(node, m_around, &indexes);
        m_nIndex = 0;
        for (INT_PTR i = 0; i < indexes.GetSize(); ++i)
            if (indexes[i] == m_ref.node)
                m_nIndex = i;
        // A smart node shows a symmetric pair while its handle is dragged.
        if (pCurve->GetPointMoveType(node) == Q2DNK_SMART && at >= 0)
            m_around.ChangeOnCurveType(at, Q2DNK_SYMMETRIC);
    }
    SetAnchor(press);
}

bool CCurveNodeMtNodeDragHelper::OnDragUpdate(UINT flags, const CRect& drag, const Q2DLtGeneral&)
{
    m_offset = SnapDelta(flags, drag.BottomRight() - drag.TopLeft());
    m_pMoved = std::make_unique<Q2DCurve>(m_around);
    if (m_nIndex >= 0 && m_nIndex < m_pMoved->GetPointCount())
        m_pMoved->SetPoint(m_nIndex, m_pMoved->GetPoint(m_nIndex) + m_offset);
    return UpdateSnapCursor();
}

void CCurveNodeMtNodeDragHelper::OnDragEnd(UINT)
{
    if (m_offset == CSize(0, 0) || m_pDoc == nullptr)
        return;
    CCurveEditInterface* pEdit = SelectedEdit(m_pSelection, m_ref.object);
    if (pEdit == nullptr)
        return;
    CDocEditScope scope(*m_pDoc, &EditCurveText());
    Q2DPolyCurve* pCurves = pEdit->BeginCurveEdit();
    if (pCurves != nullptr && m_ref.curve >= 0 && m_ref.curve < pCurves->GetSize()) {
        Q2DCurve& curve = *pCurves->GetAt(m_ref.curve);
        if (m_ref.node > 0 && m_ref.node < curve.GetPointCount()) {
            const bool leaving = (curve.GetType(m_ref.node) & Q2DPR_MASK) == Q2DPR_LEAVE;
            const INT_PTR node = leaving ? m_ref.node - 1 : m_ref.node + 1;
            // The constructor made this change on the copy alone. It is repeated on the real curve
            // before the handle moves, so that the result matches the feedback.
            if (curve.GetPointMoveType(node) == Q2DNK_SMART)
                curve.ChangeOnCurveType(node, Q2DNK_SYMMETRIC);
            curve.SetPoint(m_ref.node, curve.GetPoint(m_ref.node) + m_offset);
        }
    }
    CurvesChanged(m_pDoc, pEdit);
}

void CCurveNodeMtNodeDragHelper::Draw(CDC& dc, const CRect&, const Q2DLtGeneral& spreadToLayout)
{
    const Q2DCurve& curve = m_pMoved != nullptr ? *m_pMoved : m_around;
    DrawCurve(dc, curve, spreadToLayout, PS_SOLID);
    if (m_nIndex < 0 || m_nIndex >= curve.GetPointCount())
        return;
    CPen pen(PS_DOT, 1, m_pTool->GetHandleColour());
    CBrush brush(m_pTool->GetHandleColour());
    CPen* pOldPen = dc.SelectObject(&pen);
    CBrush* pOldBrush = dc.SelectObject(&brush);
    // With R2_NOTXORPEN a second identical drawing restores the pixels, so the feedback can be
    // removed without a repaint.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    const bool leaving = (curve.GetType(m_nIndex) & Q2DPR_MASK) == Q2DPR_LEAVE;
    const INT_PTR node = leaving ? m_nIndex - 1 : m_nIndex + 1;
    const INT_PTR other = leaving ? node - 1 : node + 1;
    auto handle = [&](INT_PTR i) {
        if (node < 0 || node >= curve.GetPointCount() || i < 0 || i >= curve.GetPointCount() || curve.IsOnCurve(i))
            return;
        const CPoint a = ToWindow(curve.GetPoint(node), spreadToLayout), b = ToWindow(curve.GetPoint(i), spreadToLayout);
        dc.MoveTo(a);
        dc.LineTo(b);
        // Ellipse leaves out its right and bottom edges, so the box from -2 to +3 gives a dot five
        // pixels wide, centred on the handle.
        dc.Ellipse(b.x - 2, b.y - 2, b.x + 3, b.y + 3);
    };
    handle(m_nIndex);
    handle(other);
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

UINT CCurveNodeMtNodeDragHelper::GetHint() const { return IDS_NODE_CONTROL_HINT; }

// --- segment bender -------------------------------------------------------------------------

void CCurveNodeMtCurveDragHelper::ToCubic(Q2DCurve& curve, INT_PTR start)
{
    // Also refuses a segment that is already cubic, since its next point is a handle, so callers
    // need no test of their own.
    if (start < 0 || start + 1 >= curve.GetPointCount() || !curve.IsOnCurve(start + 1))
        return;
    CPoint c1, c2;
    Q2DCurve::GenControlPoints(curve.GetPoint(start), curve.GetPoint(start + 1), c1, c2);
    Q2DCurve controls;
    controls.StartCurve(c1);
    controls.AddLine(c2);
    controls.SetType(0, WORD(Q2DPR_LEAVE | Q2DNK_SHARP));
    controls.SetType(1, WORD(Q2DPR_ARRIVE | Q2DNK_SHARP));
    // The end node moves up by two: for start 2 the handles become 3 and 4, and the old node 3
    // becomes 5.
    curve.InsertPoints(start + 1, controls);
}

void CCurveNodeMtCurveDragHelper::Bend(Q2DCurve& curve, INT_PTR start, float t, const CSize& offset)
{
    if (start < 0 || start + 3 >= curve.GetPointCount() || (curve.GetType(start + 1) & Q2DPR_MASK) != Q2DPR_LEAVE)
        return;
    const double c = 1.0 - t;
    // Moving the handles by c*g and t*g moves the point at t by 3*t*c*(t*t + c*c)*g, and w is that
    // factor. For t 0.5 and an offset of 30, w is 0.375 and g is 80: both handles move 40 and the
    // point moves 30. The lower limit avoids a division by zero at the segment's ends.
    const double w = std::max(3.0 * t * c * (double(t) * t + c * c), 0.001);
    const double gx = offset.cx / w, gy = offset.cy / w;
    Q2DArrayPoint& points = curve.GetPoints();
    points[start + 1] += CSize(RoundToUnit(c * gx), RoundToUnit(c * gy));
    points[start + 2] += CSize(RoundToUnit(t * gx), RoundToUnit(t * gy));
    curve.UpdateSmartPoints(TRUE);
}

CCurveNodeMtCurveDragHelper::CCurveNodeMtCurveDragHelper(CCurveNodeMt* pTool, const NodeRef& segment, double t,
                                                         const CPoint& press)
    : CCurveNodeMtDragHelper(pTool), m_ref(segment), m_t(static_cast<float>(t))
{
    if (const Q2DCurve* pCurve = m_pSelection->GetNodeCurve(m_ref)) {
        const INT_PTR s = m_ref.node;
        // A cubic covers four points and a straight segment two. For s 4 the copy holds points 4
        // to 7, or 4 and 5, cut short at the curve's last point.
        const bool cubic = s + 3 < pCurve->GetPointCount() && (pCurve->GetType(s + 1) & Q2DPR_MASK) == Q2DPR_LEAVE;
        const INT_PTR end = std::min(s + (cubic ? 3 : 1), pCurve->GetPointCount() - 1);
        m_around.InsertPoints(0, *pCurve, s, end - s + 1);
        // The first point begins a piece of its own, so its role is reset to a plain on-curve
        // point; the bits of its node kind stay.
        if (!m_around.IsEmpty())
            m_around.SetType(0, WORD(Q2DPR_ONCURVE | (m_around.GetType(0) & Q2DNK_MASK)));
        m_nStart = 0;
        ToCubic(m_around, 0);
        // Cut out of the curve: the piece's handles move on their own.
        if (m_around.GetPointCount() == 4) {
            m_around.SetType(1, WORD(Q2DPR_LEAVE | Q2DNK_SHARP));
            m_around.SetType(2, WORD(Q2DPR_ARRIVE | Q2DNK_SHARP));
            for (INT_PTR i : { INT_PTR(0), INT_PTR(3) })
                if (m_around.GetPointMoveType(i) == Q2DNK_SMART)
                    m_around.SetType(i, WORD(Q2DPR_ONCURVE | Q2DNK_SMOOTH));
        }
    }
    SetAnchor(press);
}

bool CCurveNodeMtCurveDragHelper::OnDragUpdate(UINT flags, const CRect& drag, const Q2DLtGeneral&)
{
    m_offset = SnapDelta(flags, drag.BottomRight() - drag.TopLeft());
    m_pMoved = std::make_unique<Q2DCurve>(m_around);
    Bend(*m_pMoved, m_nStart, m_t, m_offset);
    return UpdateSnapCursor();
}

void CCurveNodeMtCurveDragHelper::OnDragEnd(UINT)
{
    // The segment's start node joins the list even when nothing moved, so this comes before the
    // test of the offset.
    if (m_pSelection != nullptr)
        m_pSelection->GetSelectedNodes().Add(m_ref);
    if (m_offset == CSize(0, 0) || m_pDoc == nullptr)
        return;
    CCurveEditInterface* pEdit = SelectedEdit(m_pSelection, m_ref.object);
    if (pEdit == nullptr)
        return;
    CDocEditScope scope(*m_pDoc, &EditCurveText());
    Q2DPolyCurve* pCurves = pEdit->BeginCurveEdit();
    if (pCurves != nullptr && m_ref.curve >= 0 && m_ref.curve < pCurves->GetSize()) {
        Q2DCurve& curve = *pCurves->GetAt(m_ref.curve);
        // ToCubic has to come first, because Bend ignores a segment without a leaving handle. Its
        // handles at the thirds keep m_t valid, as such a cubic passes the same point at the same
        // t as the line.
        ToCubic(curve, m_ref.node);
        // Smart ends become smooth before Bend, which finishes with UpdateSmartPoints and could
        // otherwise have the dragged handles placed anew.
        for (INT_PTR i : { m_ref.node, m_ref.node + 3 })
            if (curve.GetPointMoveType(i) == Q2DNK_SMART)
                curve.ChangeOnCurveType(i, Q2DNK_SMOOTH);
        Bend(curve, m_ref.node, m_t, m_offset);
    }
    CurvesChanged(m_pDoc, pEdit);
}

void CCurveNodeMtCurveDragHelper::Draw(CDC& dc, const CRect&, const Q2DLtGeneral& spreadToLayout)
{
    DrawCurve(dc, m_pMoved != nullptr ? *m_pMoved : m_around, spreadToLayout, PS_SOLID);
}

UINT CCurveNodeMtCurveDragHelper::GetHint() const { return IDS_NODE_BEND_HINT; }
