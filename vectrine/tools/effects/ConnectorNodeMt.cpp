/*
 * Edits the route of the selected connector or dimension line by handles on its nodes and
 * segments. HitTest finds the hover code and the hot index, OnPress turns them into a drag code,
 * OnDragStart records undo and makes the route editable, OnDragUpdate changes the router directly,
 * and OnDragEnd reroutes. m_nodes and m_segments are copies of the router's handles, and an index
 * into them holds until the route changes, so they are refilled before use. Drags with codes
 * outside HitDragSegment to HitPressText are left to CNodeMt.
 */
#include "tools/effects/ConnectorNodeMt.h"

#include "Vectrine/EditToolsRes.h"
#include "Vectrine/MainFrameRes.h"
#include "Vectrine/ShapeEditRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/undo/UndoConnectorEnds.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"
#include "model/units/Measure.h"
#include "tools/ToolText.h"
#include "view/VectrineView.h"
#include "view/hittest/HitTester.h"

#include <Q2DOutline.h>
#include <QuarnGDI/contexts/ScreenRC.h>

#include <cstdlib>
#include <memory>

IMPLEMENT_DYNCREATE(CConnectorNodeMt, CBaseMt)

namespace {

// In window pixels. Handles are drawn from 3 before the point to 4 after it; as GDI leaves out the
// far edge, this centres them.
constexpr int kHandleSize = 6;

// Has to run before the change, since the undo step is built from the selection as it stands at
// the call.
void RecordEdit(CVectrineDoc* pDoc, CSelection& selection, UINT descriptionId)
{
    const CString description = LoadToolText(descriptionId);
    UndoDoc::AddUndoEvent(pDoc, new CUndoEdit(selection), &description);
}

} // namespace

// --- queries ----------------------------------------------------------------------------

bool CConnectorNodeMt::CanEdit(CSelection& selection)
{
    // Asks for exactly one object, although GetSelectedConnector would find a connector in a
    // larger selection too. Classes derived from CConnectorDo pass as well.
    return selection.GetCount() == 1 && dynamic_cast<CConnectorDo*>(selection.GetItem(0)) != nullptr;
}

// Looked up at each call instead of being stored, so it follows the selection; null when there is
// no view or no connector.
CConnectorDo* CConnectorNodeMt::GetSelectedConnector() const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr)
        return nullptr;
    return static_cast<CConnectorDo*>(pSelection->FindFirstOfClass(RUNTIME_CLASS(CConnectorDo)));
}

bool CConnectorNodeMt::IsDimensionLine() const
{
    // Also false with nothing selected, because dynamic_cast of null gives null.
    return dynamic_cast<CDimensionLineDo*>(GetSelectedConnector()) != nullptr;
}

Q2DLtGeneral CConnectorNodeMt::SpreadToWindow() const
{
    Q2DLtGeneral toWindow = GetSpreadToLayout(m_nSpreadIndex);
    // Without a view the result stops at layout coordinates.
    if (m_pView != nullptr)
        toWindow += m_pView->m_ltLayoutToWindow;
    return toWindow;
}

// Reads the route anew and returns the member itself, so a reference or index taken earlier is out
// of date after the next call. Without a connector or router the list comes back empty.
const std::vector<CConnectorNodeMt::HandleInfo>& CConnectorNodeMt::RefillNodes()
{
    m_nodes.clear();
    CConnectorDo* pConnector = GetSelectedConnector();
    CConnectorRouter* pRouter = pConnector != nullptr ? pConnector->GetRouter() : nullptr;
    if (pRouter == nullptr)
        return m_nodes;
    Q2DArrayPoint points;
    CArray<int> ends;
    pRouter->GetNodeHandles(points, &ends);
    const Q2DLtGeneral toLayout = GetSpreadToLayout(m_nSpreadIndex);
    for (INT_PTR i = 0; i < points.GetSize(); ++i) {
        HandleInfo info;
        // Both forms are kept: layout for hit tests and drawing, spread for calls to the router.
        info.spread = info.layout = points[i];
        toLayout.ApplyTo(info.layout);
        // -1 marks an inner node; otherwise this is the number of the connector end the node
        // belongs to, as Connect and SetEndPoint expect it.
        info.end = i < ends.GetSize() ? ends[i] : -1;
        m_nodes.push_back(info);
    }
    return m_nodes;
}

// Works as RefillNodes does. OnDragStart counts on segment k lying between nodes k and k + 1.
const std::vector<CConnectorNodeMt::HandleInfo>& CConnectorNodeMt::RefillSegments()
{
    m_segments.clear();
    CConnectorDo* pConnector = GetSelectedConnector();
    CConnectorRouter* pRouter = pConnector != nullptr ? pConnector->GetRouter() : nullptr;
    if (pRouter == nullptr)
        return m_segments;
    Q2DArrayPoint points;
    pRouter->GetSegmentHandles(points);
    const Q2DLtGeneral toLayout = GetSpreadToLayout(m_nSpreadIndex);
    for (INT_PTR i = 0; i < points.GetSize(); ++i) {
        HandleInfo info;
        info.spread = info.layout = points[i];
        toLayout.ApplyTo(info.layout);
        m_segments.push_back(info);
    }
    return m_segments;
}

// With a handle of 6 the reach is 6 / 2 + 1 = 4 window pixels, limits included. Where handles
// overlap, the first in the list wins. Without a view the reach is 0 and the point must match
// exactly.
int CConnectorNodeMt::HitHandle(const std::vector<HandleInfo>& handles, const CPoint& layout) const
{
    // Within half a handle and a pixel on both axes.
    const int reach = m_pView != nullptr ? m_pView->WindowToLayoutLength(kHandleSize / 2 + 1) : 0;
    for (size_t i = 0; i < handles.size(); ++i)
        if (std::abs(handles[i].layout.x - layout.x) <= reach && std::abs(handles[i].layout.y - layout.y) <= reach)
            return static_cast<int>(i);
    return -1;
}

// Node and segment can both be found where their handles overlap; HitTest then prefers the node.
void CConnectorNodeMt::HitHandles(const CPoint& layout, int& node, int& segment)
{
    node = HitHandle(RefillNodes(), layout);
    segment = HitHandle(RefillSegments(), layout);
}

// Tells which way a segment may be dragged: 1 lets it move in y, 2 in x. From (0, 0) to (100, 40)
// the quotient is 2, so the answer is 1; from (0, 0) to (30, 40) it is 0, so the answer is 2. At
// exactly 45 degrees it is 1 or -1, and the segment counts as flat.
int CConnectorNodeMt::ChooseDragAxis(const CPoint& a, const CPoint& b)
{
    // A level segment is settled first, as the quotient below would divide by zero.
    if (a.y == b.y)
        return 1;
    // The quotient is truncated toward zero, as integers divide.
    const long long q = (static_cast<long long>(a.x) - b.x) / (static_cast<long long>(a.y) - b.y);
    return std::llabs(q) > 0 ? 1 : 2;
}

// Finds the place for a node between its neighbours p and n that makes a right angle there,
// choosing the corner nearer the pointer.
CPoint CConnectorNodeMt::SnapToRightAngle(const CPoint& p, const CPoint& n, const CPoint& at)
{
    // Neighbours in line leave no corner to choose, so the node goes halfway and the pointer is
    // ignored: (50, 0) and (50, 80) give (50, 40).
    if (p.x == n.x)
        return CPoint(p.x, p.y - (p.y - n.y) / 2);
    if (p.y == n.y)
        return CPoint(p.x - (p.x - n.x) / 2, p.y);
    // Distances are sums of the x and y parts, in 64 bits so that they cannot overflow. With p (0,
    // 0), n (100, 60) and the pointer at (90, 10), corner (100, 0) is 20 away and (0, 60) is 140
    // away, so the first is taken. A tie goes to the second.
    const long long toFirst = std::llabs(static_cast<long long>(n.x) - at.x) + std::llabs(static_cast<long long>(p.y) - at.y);
    const long long toSecond = std::llabs(static_cast<long long>(p.x) - at.x) + std::llabs(static_cast<long long>(n.y) - at.y);
    return toFirst < toSecond ? CPoint(n.x, p.y) : CPoint(p.x, n.y);
}

void CConnectorNodeMt::FindConnectionPoint(const CPoint& layout, CBaseDo*& pObject, int& index) const
{
    pObject = nullptr;
    index = -1;
    if (m_pDoc == nullptr || m_pView == nullptr)
        return;
    const int spread = m_pView->GetSpreadAtPoint(layout);
    CPoint point = layout;
    // Off the spreads the connector's own spread supplies the transform.
    GetLayoutToSpread(spread >= 0 ? spread : m_nSpreadIndex).ApplyTo(point);
    CConnectorMan::conPointInfo found;
    // The outline reach is 0 and a negative index is refused: an end can be glued to an existing
    // point, but a drag here adds no point to an outline.
    if (m_pDoc->GetConnectorMan().HitTestConPoint(found, point, m_pView->WindowToLayoutLength(4), 0) &&
        found.index >= 0) {
        pObject = found.object;
        index = found.index;
    }
}

// --- updates and keys -------------------------------------------------------------------

void CConnectorNodeMt::Activate(CVectrineView* pView)
{
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    m_nSpreadIndex = pSelection != nullptr ? pSelection->GetSpreadIndex() : -1;
    // Indices left from an earlier connector mean nothing for this one.
    m_nHotNode = m_nHotSegment = m_nSelectedNode = -1;
    CNodeMt::Activate(pView);
}

void CConnectorNodeMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    if (hint == 0 || (hint & (DocHint::CurrentLayer | DocHint::LayersChanged)) != 0) {
        // The route may have been changed or another connector selected, and the index could then
        // name a different node.
        m_nSelectedNode = -1;
        CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
        m_nSpreadIndex = pSelection != nullptr ? pSelection->GetSpreadIndex() : -1;
        // The same IsDimensionLine() value goes to GetSnapPoints when the points are drawn, so the
        // two must be changed together.
        if (CConnectorDo* pConnector = GetSelectedConnector(); pConnector != nullptr && m_pDoc != nullptr)
            m_pDoc->GetConnectorMan().CollectConPoints(m_nSpreadIndex, IsDimensionLine());
    }
    CNodeMt::OnDocumentUpdate(pView, pSender, hint, pHint);
}

void CConnectorNodeMt::OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    // With a node selected the key does not go on to CNodeMt, even when DeleteSelectedNode
    // refuses.
    if (key == VK_DELETE && m_nSelectedNode != -1) {
        // The ends are never deleted; the key then goes unhandled.
        DeleteSelectedNode();
        return;
    }
    CNodeMt::OnKeyDown(pView, key, repeat, flags);
}

// Inner nodes alone can be deleted: of 4 nodes those with index 1 and 2, of 2 nodes none. Answers
// false when nothing was deleted.
bool CConnectorNodeMt::DeleteSelectedNode()
{
    CConnectorDo* pConnector = GetSelectedConnector();
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CConnectorRouter* pRouter = pConnector != nullptr ? pConnector->GetRouter() : nullptr;
    // Counted from a fresh list, since the limits below depend on the present route.
    const int count = static_cast<int>(RefillNodes().size());
    if (m_pDoc == nullptr || pSelection == nullptr || pRouter == nullptr || m_nSelectedNode <= 0 ||
        m_nSelectedNode >= count - 1)
        return false;
    // The handles are taken off while the route they were drawn from still stands; once the node
    // is gone, a drawing pass would no longer match them.
    SuspendFeedback();
    m_pDoc->OpenCmdGroup();
    RecordEdit(m_pDoc, *pSelection, IDS_CONNODE_CHANGE_ROUTE);
    m_pDoc->BroadcastHint(DocHint::BeginEdit);
    pRouter->DeleteNode(m_nSelectedNode);
    m_pDoc->BroadcastHint(DocHint::EndEdit);
    m_pDoc->CloseCmdGroup();
    // The nodes behind the deleted one have moved down, so the old indices would point at the
    // wrong handles.
    m_nSelectedNode = m_nHotNode = m_nHotSegment = -1;
    ResumeFeedback();
    return true;
}

void CConnectorNodeMt::FillContextToolbarIds()
{
    if (!m_bTextMode) {
        for (UINT id : { 1199u, 183u, 0u, 1748u, 0u, 184u, 0u, 1747u })
            AddContextToolbarId(id);
    } else {
        for (UINT id : { 1576u, 0u, 1577u, 0u, 32901u, 32902u, 179u, 0u, 1580u, 1581u, 1582u, 1583u })
            AddContextToolbarId(id);
    }
    // Text mode and a missing connector end the list here; the commands below act on the route or
    // the dimension.
    if (GetSelectedConnector() == nullptr || m_bTextMode)
        return;
    if (IsDimensionLine()) {
        for (UINT id : { 0u, UINT(ID_DIMENSION_ALIGN), 0u, UINT(ID_DIMENSION_UNITS), 0u, UINT(ID_DIMENSION_PRECISION) })
            AddContextToolbarId(id);
    } else {
        for (UINT id : { 0u, UINT(ID_CONNECTOR_AUTO), UINT(ID_CONNECTOR_RIGHT_ANGLE), UINT(ID_CONNECTOR_DIRECT),
                         UINT(ID_CONNECTOR_CUSTOM) })
            AddContextToolbarId(id);
    }
}

// --- the gestures -----------------------------------------------------------------------

void CConnectorNodeMt::RefreshFeedbackState(int previousCode)
{
    // Mouse moves that keep the same code cause no update.
    if (m_nHitCode != previousCode && m_pView != nullptr)
        m_pView->UpdateMouseFeedback(3);
}

void CConnectorNodeMt::HitTest(UINT flags, const CPoint& layout)
{
    // During a drag m_nHitCode holds the drag code that steers OnDragUpdate and OnDragEnd, and
    // must not be overwritten.
    if (m_bDragging)
        return;
    const int previous = m_nHitCode;
    int node = -1, segment = -1;
    HitHandles(layout, node, segment);
    bool onText = false;
    if (node == -1 && segment == -1) {
        // The text is tried when no handle was hit, and just for dimension lines, whose router
        // supplies its outline.
        if (auto* pLine = dynamic_cast<CDimensionLineDo*>(GetSelectedConnector()); pLine != nullptr && pLine->GetRouter()) {
            Q2DOutline text;
            pLine->GetRouter()->GetTextOutline(text);
            if (!text.IsEmpty()) {
                CRect box = text.GetBBox();
                GetSpreadToLayout(m_nSpreadIndex).ApplyTo(box);
                // The transform can swap the sides, and the comparisons below need left before
                // right and top before bottom.
                box.NormalizeRect();
                onText = layout.x >= box.left && layout.x <= box.right && layout.y >= box.top && layout.y <= box.bottom;
            }
        }
    }
    // Handles come before the text and the text before other objects, so that a handle lying over
    // something else can still be grabbed.
    if (node != -1)
        m_nHitCode = HitNode;
    else if (segment != -1)
        m_nHitCode = HitSegmentHandle;
    else if (onText)
        m_nHitCode = HitDimensionText;
    else {
        CBaseDoVector hits;
        if (m_pView != nullptr && m_pView->HitTestPointUntil(layout, false, hits, CHitStop()) > 0)
            m_nHitCode = HitOtherObject;
        else
            CNodeMt::HitTest(flags, layout);
    }
    if (node != m_nHotNode || segment != m_nHotSegment) {
        m_bRedrawing = true;
        SuspendFeedback();
        // The indices choose the colour of the handles, so they change between taking the old
        // marks off and drawing the new ones.
        m_nHotNode = node;
        m_nHotSegment = segment;
        ResumeFeedback();
        m_bRedrawing = false;
    }
    RefreshFeedbackState(previous);
}

void CConnectorNodeMt::OnPress(UINT flags, const CPoint& layout)
{
    switch (m_nHitCode) {
    case HitSegmentHandle:
        BeginDrag(HitDragSegment, flags, layout);
        return;
    case HitNode: {
        // m_nodes is the list HitTest filled. A node that belongs to a connector end moves the
        // connection, an inner one just the route.
        const bool end = m_nHotNode >= 0 && m_nHotNode < static_cast<int>(m_nodes.size()) && m_nodes[m_nHotNode].end != -1;
        BeginDrag(end ? HitDragEnd : HitDragNode, flags, layout);
        return;
    }
    case HitDimensionText:
        BeginDrag(HitPressText, flags, layout);
        return;
    case HitOtherObject:
        SuspendFeedback();
        // A press on another object leaves text mode, and the context toolbar is refilled before
        // CNodeMt handles the press.
        m_bTextMode = false;
        if (m_pView != nullptr)
            m_pView->UpdateContextToolbar(this, false);
        ResumeFeedback();
        if (m_pView != nullptr)
            m_pView->UpdateMouseFeedback(19);
        CNodeMt::OnPress(flags, layout);
        return;
    default:
        CNodeMt::OnPress(flags, layout);
        return;
    }
}

// Swaps the router for a manual one made from the present route, so that its nodes can be moved.
// Router pointers fetched before the call must be fetched again after it.
void CConnectorNodeMt::MakeRouteManual()
{
    CConnectorDo* pConnector = GetSelectedConnector();
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CConnectorRouter* pRouter = pConnector != nullptr ? pConnector->GetRouter() : nullptr;
    // Custom routes and dimension lines edit their own nodes.
    if (pRouter == nullptr || pSelection == nullptr || m_pDoc == nullptr || pRouter->HasEditableNodes())
        return;
    std::unique_ptr<CConnectorRouter> manual(CConnectorRouter::CreateFrom(CConnectorRouter::KindManual, *pRouter));
    if (!manual)
        return;
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::BeginEdit);
    // Recorded before SetRouter, so that undo returns to the former router.
    RecordEdit(m_pDoc, *pSelection, IDS_CMD_CHANGE_ROUTER);
    pConnector->SetRouter(manual.get(), false);
    manual.reset();
    m_pDoc->BroadcastHint(DocHint::EndEdit);
    m_pDoc->CloseCmdGroup();
    // The new router may number its handles differently, so the hot ones are looked up again at
    // the point of the press.
    HitHandles(m_ptDragStart, m_nHotNode, m_nHotSegment);
}

void CConnectorNodeMt::OnDragStart()
{
    m_nDragAxis = 0;
    // A press on a segment handle selects no node, as m_nHotNode is -1 then.
    m_nSelectedNode = m_nHotNode;
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (m_pDoc == nullptr || pSelection == nullptr || GetSelectedConnector() == nullptr) {
        // This range test, used in other methods too, needs the drag codes from HitDragSegment to
        // HitPressText to stay together in the enum.
        if (m_nHitCode < HitDragSegment || m_nHitCode > HitPressText)
            CNodeMt::OnDragStart();
        return;
    }
    switch (m_nHitCode) {
    case HitDragSegment:
    case HitDragNode: {
        // One group holds the change of router and the route's own step.
        m_pDoc->OpenCmdGroup();
        // Opens a command group of its own inside this one, and does nothing when the router
        // already has editable nodes.
        MakeRouteManual();
        // The second step is taken after the change of router, so it holds the manual route before
        // it is dragged.
        RecordEdit(m_pDoc, *pSelection, IDS_CONNODE_CHANGE_ROUTE);
        m_pDoc->CloseCmdGroup();
        if (m_nHitCode != HitDragSegment || m_nHotSegment < 0)
            return;
        const int k = m_nHotSegment;
        RefillNodes();
        const int n = static_cast<int>(m_nodes.size());
        // Without a node at both ends of the segment no direction can be chosen; the axis stays 0
        // and the drag is free in x and y.
        if (k + 1 >= n)
            return;
        // Chosen before a node is inserted, while k still names the pressed segment.
        m_nDragAxis = ChooseDragAxis(m_nodes[k].layout, m_nodes[k + 1].layout);
        // An end segment bends next to the end, which stays where it is.
        CConnectorRouter* pRouter = GetSelectedConnector()->GetRouter();
        // Doubling the first node leaves one copy at the connector's end while the other moves
        // with the segment: nodes A, B, C become A, A, B, C. The last segment gets the same at its
        // far end, A, B, C, C. An inner segment needs no extra node.
        if (k == 0)
            pRouter->InsertNode(0, m_nodes[0].spread);
        else if (k + 1 == static_cast<int>(RefillSegments().size()))
            pRouter->InsertNode(n, m_nodes[n - 1].spread);
        else
            return;
        // A node inserted in front moves the pressed segment from index 0 to 1, so it is looked up
        // again.
        HitHandles(m_ptDragStart, m_nHotNode, m_nHotSegment);
        return;
    }
    case HitDragEnd: {
        m_pDoc->OpenCmdGroup();
        RecordEdit(m_pDoc, *pSelection, IDS_CONNODE_CHANGE_CONNECTION);
        // A copy lets go of its glue: the ends' glue is recorded by itself,
        // so that undo glues the end back where it was.
        const CString description = LoadToolText(IDS_CONNODE_CHANGE_CONNECTION);
        UndoDoc::AddUndoEvent(m_pDoc, new CUndoConnectorEnds(m_pDoc, pSelection->GetSpreadIndex(), GetSelectedConnector()),
                              &description);
        m_pDoc->CloseCmdGroup();
        return;
    }
    case HitPressText:
        return;
    default:
        CNodeMt::OnDragStart();
        return;
    }
}

void CConnectorNodeMt::OnDragUpdate(UINT flags)
{
    CConnectorDo* pConnector = GetSelectedConnector();
    CConnectorRouter* pRouter = pConnector != nullptr ? pConnector->GetRouter() : nullptr;
    // Other drags go to CNodeMt before the router is checked, as they do not need one.
    if (m_nHitCode < HitDragSegment || m_nHitCode > HitPressText) {
        CNodeMt::OnDragUpdate(flags);
        return;
    }
    if (pRouter == nullptr)
        return;
    CPoint pointer = m_ptDragCurrent;
    GetLayoutToSpread(m_nSpreadIndex).ApplyTo(pointer);
    switch (m_nHitCode) {
    case HitDragSegment: {
        // Earlier steps of the drag have moved the route, so the handle's present place is read
        // again.
        RefillSegments();
        if (m_nHotSegment < 0 || m_nHotSegment >= static_cast<int>(m_segments.size()))
            return;
        const HandleInfo& handle = m_segments[m_nHotSegment];
        // Measured from where the handle is now, not from the press, so steps do not add up. With
        // the handle at (100, 50), the pointer at (130, 70) and axis 1, the offset becomes (0, 20)
        // and the target (100, 70).
        CSize offset = m_ptDragCurrent - handle.layout;
        if (m_nDragAxis == 1)
            offset.cx = 0;
        else if (m_nDragAxis == 2)
            offset.cy = 0;
        // A move along the blocked axis alone leaves nothing to do.
        if (offset == CSize(0, 0))
            return;
        CPoint target = handle.layout + offset;
        GetLayoutToSpread(m_nSpreadIndex).ApplyTo(target);
        pRouter->MoveSegment(m_nHotSegment, target);
        return;
    }
    case HitDragNode: {
        RefillNodes();
        const int i = m_nHotNode;
        if (i < 0 || i >= static_cast<int>(m_nodes.size()))
            return;
        // Snapping with Ctrl needs a neighbour on both sides, so it leaves out the first and last
        // node; dimension lines do not snap.
        if ((flags & MK_CONTROL) != 0 && !IsDimensionLine() && i > 0 && i + 1 < static_cast<int>(m_nodes.size()))
            pointer = SnapToRightAngle(m_nodes[i - 1].spread, m_nodes[i + 1].spread, pointer);
        pRouter->SetNode(i, pointer);
        return;
    }
    case HitDragEnd: {
        RefillNodes();
        const int i = m_nHotNode;
        if (i < 0 || i >= static_cast<int>(m_nodes.size()) || m_nodes[i].end < 0)
            return;
        // Kept in members because DrawFeedback marks the object's points and the one the end would
        // be glued to.
        FindConnectionPoint(m_ptDragCurrent, m_pFirstObject, m_nFirstIndex);
        const int end = m_nodes[i].end;
        // End point, glue and route node are set together so that they agree. With no connection
        // point in reach, null and -1 free the end.
        pConnector->SetEndPoint(end, pointer);
        pConnector->Connect(end, m_pFirstObject, m_nFirstIndex);
        pRouter->SetNode(i, pointer);
        return;
    }
    default:
        return;
    }
}

void CConnectorNodeMt::OnDragEnd(UINT flags)
{
    // Leaves out HitPressText, which changes no route and just switches to text mode below.
    const bool ours = m_nHitCode >= HitDragSegment && m_nHitCode <= HitDragEnd;
    if (ours) {
        CConnectorDo* pConnector = GetSelectedConnector();
        // A press without movement needs no rerouting.
        if (pConnector != nullptr && m_pDoc != nullptr && m_ptDragCurrent != m_ptDragStart) {
            m_pDoc->OpenCmdGroup();
            m_pDoc->BroadcastHint(DocHint::BeginEdit);
            pConnector->UpdateEndPoints();
            pConnector->Reroute(false);
            m_pDoc->BroadcastHint(DocHint::EndEdit);
            m_pDoc->CloseCmdGroup();
        }
        // The marks belong to the drag; left set, the next drawing would show them again.
        m_pFirstObject = nullptr;
        m_nFirstIndex = -1;
    } else if (m_nHitCode != HitPressText) {
        CNodeMt::OnDragEnd(flags);
    }
    const bool text = m_nHitCode == HitPressText;
    // Releasing a press on the dimension text turns text mode on, releasing another drag turns it
    // off. The toolbar is refilled when the mode changes, as FillContextToolbarIds depends on it.
    if (text != m_bTextMode) {
        m_bTextMode = text;
        if (m_pView != nullptr)
            m_pView->UpdateContextToolbar(this, false);
    }
}

// --- feedback ---------------------------------------------------------------------------

void CConnectorNodeMt::DrawConnectionPoints(CDC& dc, const Q2DLtGeneral& toWindow, const CBaseDo* pObject, bool all) const
{
    if (pObject == nullptr)
        return;
    Q2DArrayPoint points;
    pObject->GetSnapPoints(points, all);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* pOld = dc.SelectObject(&red);
    // Drawn a second time in the same places, XOR marks disappear, so one object must not be
    // passed twice in a pass.
    const int oldRop = dc.SetROP2(R2_XORPEN);
    for (INT_PTR i = 0; i < points.GetSize(); ++i) {
        CPoint at = points[i];
        toWindow.ApplyTo(at);
        CConnectorMan::DrawConnectionPointMark(dc.GetSafeHdc(), at, kHandleSize);
    }
    dc.SetROP2(oldRop);
    dc.SelectObject(pOld);
}

void CConnectorNodeMt::DrawConnectionHighlights(CDC& dc, const Q2DLtGeneral& toWindow) const
{
    const bool all = IsDimensionLine();
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* pOld = dc.SelectObject(&black);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // R2_NOTXORPEN with a black pen inverts the pixels, so the squares show on light and dark
    // ground and a second pass removes them.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    for (const auto& [pObject, index] : { std::pair(m_pFirstObject, m_nFirstIndex), std::pair(m_pSecondObject, m_nSecondIndex) }) {
        if (pObject == nullptr || index == -1)
            continue;
        Q2DArrayPoint points;
        pObject->GetSnapPoints(points, all);
        // The index comes from an earlier search and is checked against the points the object has
        // now.
        if (index < 0 || index >= points.GetSize())
            continue;
        CPoint at = points[index];
        toWindow.ApplyTo(at);
        // Centred, since GDI leaves out the far edge: around x = 100 the inner square covers 97 to
        // 103, the next one 95 to 105.
        dc.Rectangle(at.x - 3, at.y - 3, at.x + 4, at.y + 4);
        dc.Rectangle(at.x - 5, at.y - 5, at.x + 6, at.y + 6);
    }
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOld);
}

void CConnectorNodeMt::DrawRoute(CDC& dc, const Q2DLtGeneral& toWindow) const
{
    CConnectorDo* pConnector = GetSelectedConnector();
    if (pConnector == nullptr)
        return;
    Q2DPolyPolyCurve outline;
    pConnector->AddOutline(outline);
    CPen pen(PS_SOLID, 1, m_handleColour);
    CPen* pOld = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    const int oldRop = dc.SetROP2(R2_XORPEN);
    ForEachRing(outline, toWindow, [&](POINT* points, int count) { dc.Polyline(points, count); });
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOld);
}

void CConnectorNodeMt::DrawSelectionOutline(CDC& dc) const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    // Nothing is drawn during a step of a drag, while the objects change, or when the spread is
    // out of view.
    if (pSelection == nullptr || pSelection->GetCount() == 0 || (m_bDragging && m_bInDragStep) ||
        !IsSpreadVisible(m_nSpreadIndex))
        return;
    CPen pen(PS_SOLID, 1, m_handleColour);
    CPen* pOld = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    const int oldRop = dc.SetROP2(R2_XORPEN);
    // Objects turned in 3-D show their own outline; the rest the box.
    if (m_bDragging || !Draw3dOutlines(dc, *pSelection, true)) {
        // Reached when Draw3dOutlines drew nothing, and throughout a drag, where it is not tried.
        CRect box = pSelection->GetBox(false);
        SpreadToWindow().ApplyTo(box);
        box.NormalizeRect();
        dc.Rectangle(box);
    }
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOld);
}

// Draws the list as last filled, so RefillNodes must run first. Without a view that list is empty
// and m_pView is not used.
void CConnectorNodeMt::DrawNodeHandles(CDC& dc) const
{
    CBrush handle(m_handleColour), red(RGB(255, 0, 0));
    CGdiObject* pOldPen = dc.SelectStockObject(NULL_PEN);
    CBrush* pOldBrush = dc.SelectObject(&handle);
    const int oldRop = dc.SetROP2(R2_XORPEN);
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        // The selected node stays red after the pointer has left it, showing which one Delete
        // would act on.
        const bool hot = static_cast<int>(i) == m_nHotNode || static_cast<int>(i) == m_nSelectedNode;
        dc.SelectObject(hot ? &red : &handle);
        const CPoint at = m_pView->LayoutToWindow(m_nodes[i].layout);
        dc.Ellipse(at.x - kHandleSize / 2, at.y - kHandleSize / 2, at.x + kHandleSize / 2 + 1, at.y + kHandleSize / 2 + 1);
    }
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

// Squares, to tell segments from the round node handles. Like DrawNodeHandles it relies on a list
// filled just before.
void CConnectorNodeMt::DrawSegmentHandles(CDC& dc) const
{
    CPen pen(PS_SOLID, 1, m_handleColour);
    CBrush red(RGB(255, 0, 0));
    const int oldRop = dc.SetROP2(R2_XORPEN);
    CGdiObject* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const CPoint at = m_pView->LayoutToWindow(m_segments[i].layout);
        const CRect square(at.x - kHandleSize / 2, at.y - kHandleSize / 2, at.x + kHandleSize / 2 + 1, at.y + kHandleSize / 2 + 1);
        if (static_cast<int>(i) == m_nHotSegment)
            dc.FillRect(square, &red);
        else
            dc.Rectangle(square);
    }
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
    dc.SetROP2(oldRop);
}

void CConnectorNodeMt::DrawNodeFeedback(CVectrineView*, CDC& dc)
{
    const Q2DLtGeneral toWindow = SpreadToWindow();
    DrawRoute(dc, toWindow);
    if (!IsSpreadVisible(m_nSpreadIndex))
        return;
    if (!m_bTextMode)
        DrawSelectionOutline(dc);
    // Filled after the spread is known to be visible and right before drawing, so that the handles
    // sit on the route as it is now.
    RefillNodes();
    RefillSegments();
    DrawNodeHandles(dc);
    DrawSegmentHandles(dc);
}

void CConnectorNodeMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (hdc == nullptr || pView == nullptr)
        return;
    if (m_bDragging && (m_nHitCode < HitDragSegment || m_nHitCode > HitPressText)) {
        CNodeMt::DrawFeedback(pView, pScreen, erasing);
        return;
    }
    CDC& dc = *CDC::FromHandle(hdc);
    const Q2DLtGeneral toWindow = SpreadToWindow();
    DrawConnectionPoints(dc, toWindow, m_pFirstObject, IsDimensionLine());
    // One object at both places is drawn once; a second XOR pass would wipe out its marks.
    if (m_pSecondObject != m_pFirstObject)
        DrawConnectionPoints(dc, toWindow, m_pSecondObject, IsDimensionLine());
    DrawConnectionHighlights(dc, toWindow);
    DrawNodeFeedback(pView, dc);
}

bool CConnectorNodeMt::GetCursor(HCURSOR& cursor)
{
    UINT id = 0;
    switch (m_nHitCode) {
    case HitSegmentHandle:
    case HitNode:
    case HitDragSegment:
    case HitDragNode:
        // The user's preference for helpful cursors chooses between two resources.
        id = CPreferences::View().IsHelpfulCursors() ? 212 : 238;
        break;
    case HitDimensionText:
        id = 172;
        break;
    case HitNothing:
    case HitMarquee:
    case HitOtherObject:
        id = 148;
        break;
    default:
        return CBaseMt::GetCursor(cursor);
    }
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(id) : nullptr;
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_ARROW);
    return true;
}

bool CConnectorNodeMt::GetStatusText(CString& text, CSelectionBox& box)
{
    switch (m_nHitCode) {
    case HitDragSegment:
        text = LoadToolText(IDS_CONNODE_MOVE_HANDLE);
        return true;
    case HitDragNode:
        text = LoadToolText(IDS_CONNODE_MOVE_NODE);
        // Names the right-angle key where OnDragUpdate heeds it; dimension lines ignore Ctrl.
        if (!IsDimensionLine())
            text += LoadToolText(IDS_CONNODE_RIGHT_ANGLE);
        return true;
    case HitDragEnd: {
        CConnectorDo* pConnector = GetSelectedConnector();
        if (pConnector == nullptr)
            return false;
        // Describes an end by the type name of the object it is glued to, or by its coordinates
        // when it is free or the name is empty.
        auto describe = [&](int end) {
            const CBaseDo* pObject = pConnector->GetConnectedObject(end);
            const CString name = pObject != nullptr ? pObject->GetTypeName() : CString();
            if (!name.IsEmpty())
                return name;
            CString at;
            const CPoint point = pConnector->GetEndPoint(end);
            FormatUnits(at, L"(%p)", &point);
            return at;
        };
        // The strings describe returns live until the end of this statement, so the pointers from
        // GetString are still valid while Format reads them.
        text.Format(LoadToolText(IDS_CONNODE_CONNECT), describe(0).GetString(),
                    describe(pConnector->GetEndCount() - 1).GetString());
        return true;
    }
    default:
        return CBaseMt::GetStatusText(text, box);
    }
}

bool CConnectorNodeMt::SetupSelectionBox(CSelectionBox& box)
{
    // Moving part of a route does not move or size the object as a whole, so no selection box is
    // set up for it.
    if (m_nHitCode == HitDragSegment || m_nHitCode == HitDragNode)
        return false;
    return CBaseMt::SetupSelectionBox(box);
}
