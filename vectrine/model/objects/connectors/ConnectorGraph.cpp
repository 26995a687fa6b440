#include "model/objects/connectors/ConnectorGraph.h"

#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorRouterGraph.h"
#include "model/objects/connectors/ConnectorVisitors.h"

#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/DoRect.h"
#include "model/selection/Selection.h"

#include <Q2DOutline.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

constexpr int kRegularTolerance = 10000;
constexpr int kMidTolerance = 200;
constexpr int kSelectionGrowth = 3001;
constexpr int kDebugTick = 500;
// The cells the boxes are filed by, and the most cells one box is filed in
// (a wider one is looked at by every search).
constexpr int kBoxCell = 2 * CConnectorGraph::kStep;
constexpr long long kMostBoxCells = 64;

bool IsAutomaticConnector(const CBaseDo* pObject)
{
    const auto* pConnector = dynamic_cast<const CConnectorDo*>(pObject);
    return pConnector != nullptr && dynamic_cast<CConnectorRouterGraph*>(pConnector->GetRouter()) != nullptr;
}

// The position of the first value not below value.
INT_PTR GraphLowerBound(const CArray<int>& list, int value)
{
    INT_PTR lo = 0, hi = list.GetSize();
    while (lo < hi) {
        const INT_PTR mid = (lo + hi) / 2;
        if (list[mid] < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The last index whose value is not above value; -1 when none.
INT_PTR GraphLastNotAbove(const CArray<int>& list, int value)
{
    INT_PTR lo = 0, hi = list.GetSize();
    while (lo < hi) {
        const INT_PTR mid = (lo + hi) / 2;
        if (list[mid] <= value)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

bool BoxContains(const CRect& outer, const CRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool BoxesOverlap(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

bool CConnectorGraphNode::WasPassedBy(const CPoint& point) const
{
    return std::find(m_passedBy.begin(), m_passedBy.end(), point) != m_passedBy.end();
}

CConnectorGraph::CConnectorGraph(CVectrineDoc* pDoc, CConnectorMan* pMan) : m_pDoc(pDoc), m_pMan(pMan) {}

CConnectorGraph::~CConnectorGraph() = default;

void CConnectorGraph::Clear()
{
    m_dirty = false;
    m_oldSelectionTouches = false;
    m_routedBox.SetRectEmpty();
    m_nodes.clear();
    m_nodeGridSize = 0;
    m_xs.RemoveAll();
    m_ys.RemoveAll();
    m_boxes.RemoveAll();
    m_boxSeqs.clear();
    m_seqBoxes.clear();
    m_seqAlive.clear();
    m_seqSeen.clear();
    m_boxCells.clear();
    m_wideBoxes.clear();
    if (m_pMan != nullptr)
        m_pMan->ClearLists();
}

void CConnectorGraph::InsertCoord(int value, CArray<int>& list, int tolerance)
{
    const INT_PTR at = GraphLowerBound(list, value);
    auto isNear = [&](INT_PTR i) { return std::llabs(static_cast<long long>(value) - list[i]) <= tolerance; };
    if ((at > 0 && isNear(at - 1)) || (at < list.GetSize() && isNear(at)))
        return;
    list.InsertAt(at, value);
}

void CConnectorGraph::AddMidCoord(int a, int b, CArray<int>& list)
{
    if (a > b)
        std::swap(a, b);
    const INT_PTR at = GraphLowerBound(list, a);
    if (at < list.GetSize() && list[at] < b)
        return;
    InsertCoord(a + (b - a) / 2, list, kMidTolerance);
}

void CConnectorGraph::AddPoint(int x, int y)
{
    InsertCoord(x, m_xs, 0);
    InsertCoord(y, m_ys, 0);
}

namespace {

long long CellKey(int cx, int cy)
{
    return static_cast<long long>(static_cast<unsigned long long>(static_cast<unsigned>(cx)) << 32 |
                                  static_cast<unsigned>(cy));
}

int CellOf(int value)
{
    return static_cast<int>(std::floor(static_cast<double>(value) / kBoxCell));
}

} // namespace

void CConnectorGraph::IndexBox(int seq, const CRect& box)
{
    const int x0 = CellOf(box.left), x1 = CellOf(box.right), y0 = CellOf(box.top), y1 = CellOf(box.bottom);
    if (static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) > kMostBoxCells) {
        m_wideBoxes.push_back(seq);
        return;
    }
    for (int cy = y0; cy <= y1; ++cy)
        for (int cx = x0; cx <= x1; ++cx)
            m_boxCells[CellKey(cx, cy)].push_back(seq);
}

void CConnectorGraph::BoxesNear(const CRect& area, std::vector<int>& seqs)
{
    seqs.clear();
    if (++m_seenStamp == 0) {
        std::fill(m_seqSeen.begin(), m_seqSeen.end(), 0u);
        m_seenStamp = 1;
    }
    auto take = [&](int seq) {
        if (m_seqAlive[seq] && m_seqSeen[seq] != m_seenStamp) {
            m_seqSeen[seq] = m_seenStamp;
            seqs.push_back(seq);
        }
    };
    const int x0 = CellOf(area.left), x1 = CellOf(area.right), y0 = CellOf(area.top), y1 = CellOf(area.bottom);
    if (static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<long long>(m_boxCells.size())) {
        // An area wider than the boxes' cells: every box.
        for (int seq : m_boxSeqs)
            take(seq);
        return;
    }
    for (int cy = y0; cy <= y1; ++cy)
        for (int cx = x0; cx <= x1; ++cx) {
            const auto found = m_boxCells.find(CellKey(cx, cy));
            if (found != m_boxCells.end())
                for (int seq : found->second)
                    take(seq);
        }
    for (int seq : m_wideBoxes)
        take(seq);
    // In the order the boxes were met, as m_boxes lists them.
    std::sort(seqs.begin(), seqs.end());
}

void CConnectorGraph::AddBox(const CRect& rect)
{
    const int standoff = m_pMan != nullptr ? m_pMan->GetStandoff() : 0;
    // Kept to the coordinate range, as every box grown here.
    CRect box = DoRect::Inflated(rect, standoff, standoff);
    // Only boxes meeting the reach can hold this one, lie in it or be near
    // enough for a midline: those are all that are looked at.
    const CRect reach = DoRect::Inflated(box, m_stepX, m_stepY);
    std::vector<int> nearby;
    BoxesNear(reach, nearby);
    for (int seq : nearby)
        if (BoxContains(m_seqBoxes[seq], box))
            return;
    // Boxes met earlier that lie inside this one add nothing either, so the
    // result does not depend on the order the objects are met in.
    bool removed = false;
    for (int seq : nearby)
        if (BoxContains(box, m_seqBoxes[seq])) {
            m_seqAlive[seq] = 0;
            removed = true;
        }
    if (removed) {
        INT_PTR to = 0;
        for (size_t from = 0; from < m_boxSeqs.size(); ++from)
            if (m_seqAlive[m_boxSeqs[from]]) {
                m_boxes[to] = m_boxes[static_cast<INT_PTR>(from)];
                m_boxSeqs[static_cast<size_t>(to++)] = m_boxSeqs[from];
            }
        m_boxes.SetSize(to);
        m_boxSeqs.resize(static_cast<size_t>(to));
    }
    for (int seq : nearby) {
        if (!m_seqAlive[seq])
            continue;
        const CRect& other = m_seqBoxes[seq];
        if (BoxesOverlap(box, other) || !BoxesOverlap(reach, other))
            continue;
        // A gap narrower than a grid step gets a line of its own.
        if (box.right <= other.left)
            AddMidCoord(box.right, other.left, m_xs);
        else if (box.left >= other.right)
            AddMidCoord(other.right, box.left, m_xs);
        if (box.bottom <= other.top)
            AddMidCoord(box.bottom, other.top, m_ys);
        else if (box.top >= other.bottom)
            AddMidCoord(other.bottom, box.top, m_ys);
    }
    const int seq = static_cast<int>(m_seqBoxes.size());
    m_seqBoxes.push_back(box);
    m_seqAlive.push_back(1);
    m_seqSeen.push_back(0);
    m_boxSeqs.push_back(seq);
    m_boxes.Add(box);
    IndexBox(seq, box);
}

void CConnectorGraph::Rebuild(int spreadIndex, CConnectorDo* pConnector)
{
    Clear();
    CVBuildGraph visitor(*this, m_pMan, pConnector == nullptr);
    if (pConnector != nullptr) {
        pConnector->UpdateEndPoints();
        if (auto* pRouter = dynamic_cast<CConnectorRouterGraph*>(pConnector->GetRouter()))
            for (int end = 0; end < 2; ++end)
                AddPoint(pRouter->GetStub(end).x, pRouter->GetStub(end).y);
    }
    CSpread* pSpread = nullptr;
    if (m_pDoc != nullptr && spreadIndex >= 0 && spreadIndex < m_pDoc->GetSpreadCount())
        pSpread = m_pDoc->GetSpread(spreadIndex);
    if (pSpread != nullptr)
        visitor.VisitSpread(pSpread);
    if (m_xs.IsEmpty() || m_ys.IsEmpty())
        return;

    CRect u = visitor.m_obstacleBox;
    if (u.IsRectEmpty())
        u = visitor.m_stubBox;
    else if (!visitor.m_stubBox.IsRectEmpty())
        u.UnionRect(u, visitor.m_stubBox);
    if (u.IsRectEmpty())
        u = CRect(m_xs[0], m_ys[0], m_xs[m_xs.GetSize() - 1], m_ys[m_ys.GetSize() - 1]);
    CRect s = pSpread != nullptr ? pSpread->GetBounds() : u;
    // A spread without pages has no bounds of its own: the objects' then.
    if (s.IsRectEmpty())
        s = u;
    const int marginX = 2 * m_stepX + 3000;
    const int marginY = 2 * m_stepY + 3000;
    int lowX = std::max(u.left, s.left) - marginX;
    int highX = std::min(u.right, s.right) + marginX;
    int lowY = std::max(u.top, s.top) - marginY;
    int highY = std::min(u.bottom, s.bottom) + marginY;

    for (int x = m_stepX * (lowX / m_stepX); x < highX; x += m_stepX)
        InsertCoord(x, m_xs, kRegularTolerance);
    for (int y = m_stepY * (lowY / m_stepY); y < highY; y += m_stepY)
        InsertCoord(y, m_ys, kRegularTolerance);

    // Over the pasteboard the lines thin out, each gap half as wide again.
    auto thinOut = [](int& edge, int limit, int step, int sign, CArray<int>& list) {
        do {
            edge += sign * step;
            step += step / 2;
            InsertCoord(edge, list, kRegularTolerance);
        } while (sign < 0 ? edge > limit : edge < limit);
    };
    if (u.left < s.left && lowX > u.left)
        thinOut(lowX, u.left, m_stepX, -1, m_xs);
    if (u.right > s.right && highX < u.right)
        thinOut(highX, u.right, m_stepX, 1, m_xs);
    if (u.top < s.top && lowY > u.top)
        thinOut(lowY, u.top, m_stepY, -1, m_ys);
    if (u.bottom > s.bottom && highY < u.bottom)
        thinOut(highY, u.bottom, m_stepY, 1, m_ys);

    for (INT_PTR i = 0; i < visitor.m_stubs.GetSize(); ++i)
        if (CConnectorGraphNode* pNode = NodeAtPoint(visitor.m_stubs[i]))
            pNode->m_isStub = true;
    for (INT_PTR i = 0; i < m_boxes.GetSize(); ++i)
        BlockBoxEdges(m_boxes[i]);
}

void CConnectorGraph::BlockBoxEdges(const CRect& box)
{
    const INT_PTR lastColumn = m_xs.GetSize() - 1;
    const INT_PTR lastRow = m_ys.GetSize() - 1;
    // From the last line not beyond the low edge to the first line past the
    // high edge.
    auto range = [](const CArray<int>& list, int low, int high, INT_PTR last, INT_PTR& first, INT_PTR& end) {
        first = std::max<INT_PTR>(GraphLastNotAbove(list, low), 0);
        if (list[last] <= low) {
            end = first;
            return;
        }
        const INT_PTR above = GraphLastNotAbove(list, high) + 1;
        end = above <= last ? above : last;
    };
    INT_PTR c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    range(m_xs, box.left, box.right, lastColumn, c0, c1);
    range(m_ys, box.top, box.bottom, lastRow, r0, r1);
    const int columns = static_cast<int>(m_xs.GetSize());
    for (INT_PTR r = r0; r <= r1; ++r) {
        for (INT_PTR c = c0; c <= c1; ++c) {
            const bool onColumn = box.left <= m_xs[c] && m_xs[c] <= box.right;
            const bool onRow = box.top <= m_ys[r] && m_ys[r] <= box.bottom;
            if (!onColumn && !onRow)
                continue;
            CConnectorGraphNode* pNode = NodeAt(static_cast<int>(c + r * columns));
            if (onColumn && r < r1) {
                pNode->m_allowedDirs &= ~(1 << CConnectorGraphNode::Down);
                NodeAt(static_cast<int>(c + (r + 1) * columns))->m_allowedDirs &= ~(1 << CConnectorGraphNode::Up);
            }
            if (onRow && c < c1) {
                pNode->m_allowedDirs &= ~(1 << CConnectorGraphNode::Right);
                NodeAt(static_cast<int>(c + 1 + r * columns))->m_allowedDirs &= ~(1 << CConnectorGraphNode::Left);
            }
        }
    }
}

CConnectorGraphNode* CConnectorGraph::NodeAt(int index)
{
    const size_t size = static_cast<size_t>(m_xs.GetSize()) * static_cast<size_t>(m_ys.GetSize());
    if (index < 0 || static_cast<size_t>(index) >= size)
        return nullptr;
    // A grid laid out anew leaves no node at an index of the old one.
    if (m_nodeGridSize != size) {
        m_nodes.clear();
        m_nodeGridSize = size;
    }
    std::unique_ptr<CConnectorGraphNode>& node = m_nodes[index];
    if (!node)
        node = std::make_unique<CConnectorGraphNode>(index);
    return node.get();
}

CConnectorGraphNode* CConnectorGraph::NodeAtPoint(const CPoint& point)
{
    const INT_PTR c = GraphLowerBound(m_xs, point.x);
    const INT_PTR r = GraphLowerBound(m_ys, point.y);
    if (c >= m_xs.GetSize() || m_xs[c] != point.x || r >= m_ys.GetSize() || m_ys[r] != point.y)
        return nullptr;
    return NodeAt(static_cast<int>(c + r * m_xs.GetSize()));
}

CPoint CConnectorGraph::NodePosition(const CConnectorGraphNode* pNode) const
{
    const int columns = static_cast<int>(m_xs.GetSize());
    if (pNode == nullptr || columns == 0)
        return CPoint(0, 0);
    return CPoint(m_xs[pNode->m_index % columns], m_ys[pNode->m_index / columns]);
}

CConnectorGraphNode* CConnectorGraph::Neighbour(CConnectorGraphNode* pNode, int dir)
{
    if (pNode == nullptr || !pNode->Allows(dir))
        return nullptr;
    const int columns = static_cast<int>(m_xs.GetSize());
    const int rows = static_cast<int>(m_ys.GetSize());
    const int c = pNode->m_index % columns;
    const int r = pNode->m_index / columns;
    switch (dir) {
    case CConnectorGraphNode::Up:
        return r > 0 ? NodeAt(pNode->m_index - columns) : nullptr;
    case CConnectorGraphNode::Left:
        return c > 0 ? NodeAt(pNode->m_index - 1) : nullptr;
    case CConnectorGraphNode::Right:
        return c + 1 < columns ? NodeAt(pNode->m_index + 1) : nullptr;
    default:
        return r + 1 < rows ? NodeAt(pNode->m_index + columns) : nullptr;
    }
}

void CConnectorGraph::MarkEdge(CConnectorGraphNode* pNode, int dir)
{
    if (pNode == nullptr)
        return;
    pNode->m_usedEdges |= 1 << dir;
    if (CConnectorGraphNode* pNext = Neighbour(pNode, dir))
        pNext->m_usedEdges |= 1 << (3 - dir);
}

void CConnectorGraph::MarkPathEdge(CConnectorGraphNode* pNode, CConnectorGraphNode* pPrevious)
{
    const CPoint a = NodePosition(pNode);
    const CPoint b = NodePosition(pPrevious);
    int dir;
    if (a.x == b.x)
        dir = a.y < b.y ? CConnectorGraphNode::Down : CConnectorGraphNode::Up;
    else
        dir = a.x < b.x ? CConnectorGraphNode::Right : CConnectorGraphNode::Left;
    MarkEdge(pNode, dir);
}

bool CConnectorGraph::Search(const CPoint& start, const CPoint& end, std::vector<CConnectorGraphNode*>& path)
{
    path.clear();
    CConnectorGraphNode* pStart = NodeAtPoint(start);
    CConnectorGraphNode* pEnd = NodeAtPoint(end);
    if (pStart == nullptr || pEnd == nullptr)
        return false;
    std::deque<CConnectorGraphNode*> open;
    std::deque<CConnectorGraphNode*> deferred;
    std::vector<CConnectorGraphNode*> touched { pStart };
    open.push_back(pStart);
    pStart->m_direction = CConnectorGraphNode::Down;
    bool reached = pStart == pEnd;
    while (!reached && !open.empty()) {
        CConnectorGraphNode* pNode = nullptr;
        while (!open.empty()) {
            CConnectorGraphNode* pTaken = open.front();
            open.pop_front();
            const int d = pTaken->m_direction;
            // Lines taken by other routes and their stubs are used only when
            // nothing else is left.
            const bool busy = pTaken->HasUsed(d) || pTaken->HasUsed(3 - d) || pTaken->m_isStub;
            if (busy && !open.empty() && pTaken != pEnd && !pTaken->WasPassedBy(start) &&
                !pTaken->WasPassedBy(end)) {
                deferred.push_back(pTaken);
                continue;
            }
            pNode = pTaken;
            break;
        }
        if (open.empty() && !deferred.empty()) {
            open.push_back(deferred.front());
            deferred.pop_front();
        }
        if (pNode == nullptr)
            continue;
        pNode->m_state = 2;
        for (int k = 0; k < 4 && !reached; ++k) {
            const int dir = (pNode->m_direction + k) % 4;
            CConnectorGraphNode* pNext = Neighbour(pNode, dir);
            if (pNext == nullptr)
                continue;
            if (pNext->m_state == 0) {
                pNext->m_direction = dir;
                pNext->m_pPredecessor = pNode;
                pNext->m_state = 1;
                touched.push_back(pNext);
                open.push_back(pNext);
            }
            if (pNext == pEnd)
                reached = true;
        }
    }
    if (reached) {
        CConnectorGraphNode* pCurrent = pEnd;
        std::vector<CConnectorGraphNode*> reversed { pCurrent };
        pCurrent->m_passedBy.push_back(start);
        pCurrent->m_passedBy.push_back(end);
        while (pCurrent != pStart && pCurrent->m_pPredecessor != nullptr) {
            pCurrent = pCurrent->m_pPredecessor;
            reversed.push_back(pCurrent);
            pCurrent->m_passedBy.push_back(start);
            pCurrent->m_passedBy.push_back(end);
        }
        path.assign(reversed.rbegin(), reversed.rend());
    }
    for (CConnectorGraphNode* pNode : touched) {
        pNode->m_state = 0;
        pNode->m_pPredecessor = nullptr;
    }
    pStart->m_isStub = true;
    pEnd->m_isStub = true;
    return reached;
}

void CConnectorGraph::AddDebugOutline(Q2DOutline& outline)
{
    const INT_PTR columns = m_xs.GetSize(), rows = m_ys.GetSize();
    if (columns == 0 || rows == 0)
        return;
    auto* pLines = new Q2DPolyPolygon;
    for (INT_PTR c = 0; c < columns; ++c) {
        const CPoint line[2] = { { m_xs[c], m_ys[0] }, { m_xs[c], m_ys[rows - 1] } };
        pLines->AddPolygon(line, 2);
    }
    for (INT_PTR r = 0; r < rows; ++r) {
        const CPoint line[2] = { { m_xs[0], m_ys[r] }, { m_xs[columns - 1], m_ys[r] } };
        pLines->AddPolygon(line, 2);
    }
    static const CSize ticks[4] = { { 0, -kDebugTick }, { -kDebugTick, 0 }, { kDebugTick, 0 }, { 0, kDebugTick } };
    std::vector<const CConnectorGraphNode*> made;
    made.reserve(m_nodes.size());
    for (const auto& entry : m_nodes)
        if (entry.second)
            made.push_back(entry.second.get());
    std::sort(made.begin(), made.end(),
              [](const CConnectorGraphNode* a, const CConnectorGraphNode* b) { return a->m_index < b->m_index; });
    for (const CConnectorGraphNode* node : made) {
        const CPoint at = NodePosition(node);
        for (int dir = 0; dir < 4; ++dir)
            if (node->Allows(dir)) {
                const CPoint tick[2] = { at, at + ticks[dir] };
                pLines->AddPolygon(tick, 2);
            }
    }
    outline.Add(pLines, FALSE);
}

CRect CConnectorGraph::SelectionBox() const
{
    CRect box(0, 0, 0, 0);
    if (m_pDoc == nullptr)
        return box;
    CSelection& selection = m_pDoc->GetSelection();
    for (int i = 0; i < selection.GetCount(); ++i) {
        const CBaseDo* pObject = selection.GetAt(i);
        if (pObject == nullptr || !(pObject->CanConnect() || IsAutomaticConnector(pObject)))
            continue;
        const CRect& r = pObject->GetBoundsRect(2);
        if (box.IsRectEmpty())
            box = r;
        else
            box.UnionRect(box, r);
    }
    if (!box.IsRectEmpty())
        box = DoRect::Inflated(box, kSelectionGrowth, kSelectionGrowth);
    return box;
}

bool CConnectorGraph::TestBoxes(const CRect& rect)
{
    CRect meet;
    if (!m_routedBox.IsRectEmpty() && !meet.IntersectRect(m_routedBox, rect))
        return false;
    if (m_pDoc == nullptr)
        return false;
    const int spread = m_pDoc->GetSelection().GetSpreadIndex();
    if (spread < 0 || spread >= m_pDoc->GetSpreadCount())
        return false;
    // Without a connector anywhere the walk would find none and unite no
    // box: the routed box stays empty, as it is.
    if (!CConnectorDo::AnyAlive())
        return false;
    const bool collecting = m_routedBox.IsRectEmpty();
    CVTestBboxes visitor(rect, collecting);
    visitor.VisitSpread(m_pDoc->GetSpread(spread));
    if (collecting)
        m_routedBox = visitor.m_union;
    return visitor.m_found;
}

void CConnectorGraph::NoteChange(unsigned hint)
{
    if (m_busy)
        return;
    if (m_deferredDirty) {
        m_deferredDirty = false;
        m_dirty = true;
    }
    if (m_dirty)
        return;
    if (hint & (DocHint::RefreshAll | DocHint::NewContents))
        m_dirty = true;
    if (hint & DocHint::BeginEdit) {
        m_selectionBox = SelectionBox();
        m_oldSelectionTouches = TestBoxes(m_selectionBox);
    }
    if (hint & DocHint::EndEdit) {
        const CRect box = SelectionBox();
        if (box != m_selectionBox) {
            m_dirty = m_oldSelectionTouches || TestBoxes(box);
            return;
        }
    }
    if (hint & (DocHint::ObjectsAdded | DocHint::ObjectsRemoving)) {
        bool dirty = false;
        if (m_pDoc != nullptr) {
            CSelection& selection = m_pDoc->GetSelection();
            for (int i = 0; i < selection.GetCount() && !dirty; ++i)
                dirty = IsAutomaticConnector(selection.GetAt(i));
        }
        if (!dirty)
            dirty = TestBoxes(SelectionBox());
        m_dirty = dirty;
        if (hint & DocHint::ObjectsRemoving)
            m_deferredDirty = dirty;
    }
}

bool CConnectorGraph::SpreadHasConnectors(int spreadIndex) const
{
    if (m_pDoc == nullptr || spreadIndex < 0 || spreadIndex >= m_pDoc->GetSpreadCount())
        return false;
    if (!CConnectorDo::AnyAlive())
        return false;
    CVFindConnector visitor;
    visitor.VisitSpread(m_pDoc->GetSpread(spreadIndex));
    return visitor.m_found;
}

void CConnectorGraph::RerouteAll(int spreadIndex, bool bracket, bool all)
{
    m_busy = true;
    // A spread without connectors needs no graph: one walk finds that out,
    // where laying the grid out would take every box on it.
    if (!SpreadHasConnectors(spreadIndex)) {
        Clear();
        m_busy = false;
        return;
    }
    Rebuild(spreadIndex, nullptr);
    // A spread without connectors has nothing to reroute: no undo step, and
    // the document is not marked as changed.
    if (m_pMan == nullptr || m_pMan->GetConnectors().empty()) {
        m_busy = false;
        return;
    }
    if (bracket && m_pDoc != nullptr) {
        m_pDoc->OpenCmdGroup();
        m_pDoc->BroadcastHint(DocHint::BeginEdit);
    }
    CVRerouteConnectors visitor(all ? 2 : 1, m_pDoc, spreadIndex);
    if (m_pMan != nullptr) {
        m_pMan->VisitConnectors(visitor);
        m_pMan->InvalidateContainers();
    }
    if (bracket && m_pDoc != nullptr) {
        m_pDoc->SetModifiedFlag();
        m_pDoc->BroadcastHint(DocHint::EndEdit);
        m_pDoc->CloseCmdGroup();
    }
    m_busy = false;
}
