/*
 * Routes a connector through a shared graph of grid lines and draws arcs where it passes over
 * routes already laid. OnEndsChanged has to run before Route, because it stores the ends and their
 * stubs, the points between which the graph is searched. Route then marks the edges it takes and
 * fills m_handles and m_middles, which the handle getters return as they stand. A change of an
 * observed object or a transform marks the graph dirty and leaves the stored handles as they were.
 */
#include "model/objects/connectors/ConnectorRouterGraph.h"

#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorGraph.h"

#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/DoRect.h"

#include <Q2DLtGeneral.h>
#include <Q2DOutline.h>

#include <algorithm>
#include <cstdlib>

IMPLEMENT_SERIAL(CConnectorRouterGraph, CConnectorRouter, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kRouteBendSize = 4;
constexpr int kRouteBridgeSteps = 50;

long long StepDistance(const CPoint& a, const CPoint& b)
{
    // Widened before subtracting: 2000000000 and -2000000000 lie 4000000000 apart, too much for an
    // int. Along a single grid line the sum is the plain length.
    return std::llabs(static_cast<long long>(a.x) - b.x) + std::llabs(static_cast<long long>(a.y) - b.y);
}

CPoint HalfWay(const CPoint& a, const CPoint& b)
{
    return CPoint(a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2);
}

// The route turns at corner: the box between the middles of the legs on
// both sides of it is wider and higher than a few units.
bool RouteBendsAt(const CPoint& before, const CPoint& corner, const CPoint& after)
{
    // For (0,0), (100,0), (100,6) the middles are (50,0) and (100,3). Their heights differ by 3,
    // so this small jog counts as no bend; with (100,10) the difference is 5 and it does.
    const CPoint a = HalfWay(before, corner);
    const CPoint b = HalfWay(corner, after);
    return std::abs(a.x - b.x) > kRouteBendSize && std::abs(a.y - b.y) > kRouteBendSize;
}

int RouteStepDirection(const CPoint& from, const CPoint& to)
{
    // Meant for steps along one axis, since y is ignored once x differs. Equal points would come
    // out as Up, which is why Route skips them first.
    if (from.x == to.x)
        return to.y > from.y ? CConnectorGraphNode::Down : CConnectorGraphNode::Up;
    return to.x > from.x ? CConnectorGraphNode::Right : CConnectorGraphNode::Left;
}

} // namespace

CObjectWa* CConnectorRouterGraph::CopyFrom(const CObjectWa* pOther)
{
    CConnectorRouter::CopyFrom(pOther);
    if (const auto* pGraph = dynamic_cast<const CConnectorRouterGraph*>(pOther)) {
        // The graph is shared, not duplicated. Copying handles and stubs lets the copy answer for
        // its handles before it has been routed itself.
        m_pGraph = pGraph->m_pGraph;
        m_nSpread = pGraph->m_nSpread;
        m_handles = pGraph->m_handles;
        m_middles = pGraph->m_middles;
        m_end0 = pGraph->m_end0;
        m_end1 = pGraph->m_end1;
        m_stub0 = pGraph->m_stub0;
        m_stub1 = pGraph->m_stub1;
    }
    return this;
}

CConnectorGraph* CConnectorRouterGraph::GetGraph() const
{
    // A graph set on the router wins, then the document's, then that of the document found through
    // the connector's spread. The result is null when none of these can be reached.
    if (m_pGraph != nullptr)
        return m_pGraph;
    CVectrineDoc* pDoc = m_pDoc;
    if (pDoc == nullptr && m_pConnector != nullptr)
        if (CSpread* pSpread = GetSpreadOfObject(m_pConnector))
            pDoc = pSpread->GetDocument();
    return pDoc != nullptr ? &pDoc->GetConnectorGraph() : nullptr;
}

int CConnectorRouterGraph::SpreadIndex() const
{
    // A stored index of zero or more takes precedence over looking up the connector's spread; -1
    // means that no spread is known.
    if (m_nSpread >= 0 || m_pConnector == nullptr)
        return m_nSpread;
    CSpread* pSpread = GetSpreadOfObject(m_pConnector);
    if (pSpread == nullptr || pSpread->GetDocument() == nullptr)
        return -1;
    return pSpread->GetDocument()->GetSpreadIndex(pSpread);
}

CPoint CConnectorRouterGraph::StubPoint(int end) const
{
    const CPoint position = m_pConnector->GetEndPoint(end);
    const CBaseDo* pObject = m_pConnector->GetAttachedObject(end);
    if (pObject == nullptr)
        return position;
    const CConnectorGraph* pGraph = GetGraph();
    const CConnectorMan* pMan = pGraph != nullptr ? pGraph->GetManager() : nullptr;
    const int grow = (pMan != nullptr ? pMan->GetStandoff() : CConnectorMan::kDefaultDistance) + 1;
    // Kept to the coordinate range: a box at its edge grows no further.
    const CRect box = DoRect::Inflated(pObject->GetBoundsRect(2), grow, grow);
    if (!box.PtInRect(position))
        return position;
    // Pushed straight out to the side in whose diagonal quarter it lies.
    const double u = static_cast<double>(position.x) - box.left;
    // Here v counts upwards from the bottom edge, while f and g are the heights of the two
    // diagonals at this x. In a box from (0,0) to (100,50), the point (90,20) has v 30, f 45 and g
    // 5: below one diagonal and above the other, so it moves to the right side at (100,20).
    const double v = static_cast<double>(box.bottom) - position.y;
    const double h = static_cast<double>(box.bottom) - box.top;
    const double w = static_cast<double>(box.right) - box.left;
    const double f = w > 0 ? h / w * u : 0;
    const double g = h - f;
    if (v < f)
        return v < g ? CPoint(position.x, box.bottom) : CPoint(box.right, position.y);
    return v >= g ? CPoint(position.x, box.top) : CPoint(box.left, position.y);
}

void CConnectorRouterGraph::OnEndsChanged()
{
    // With fewer than two ends the previous ends and stubs stay in place.
    if (m_pConnector == nullptr || m_pConnector->GetEndCount() < 2)
        return;
    const int last = m_pConnector->GetEndCount() - 1;
    m_end0 = m_pConnector->GetEndPoint(0);
    m_stub0 = StubPoint(0);
    m_end1 = m_pConnector->GetEndPoint(last);
    m_stub1 = StubPoint(last);
}

int CConnectorRouterGraph::GetSegmentHandles(Q2DArrayPoint& points) const
{
    points.Append(m_middles);
    return static_cast<int>(m_middles.GetSize());
}

void CConnectorRouterGraph::GetNodeHandles(Q2DArrayPoint& points, CArray<int>* pIndices) const
{
    points.Append(m_handles);
    if (pIndices == nullptr)
        return;
    const INT_PTR n = m_handles.GetSize();
    const int last = m_pConnector != nullptr ? m_pConnector->GetEndCount() - 1 : 1;
    // Four handles on a connector with two ends get 0, -1, -1, 1, where -1 marks a corner that
    // belongs to no end.
    for (INT_PTR i = 0; i < n; ++i)
        pIndices->Add(i == 0 ? 0 : i == n - 1 ? last : -1);
}

void CConnectorRouterGraph::OnObservedChange(CBaseDo*, int, void*)
{
    if (CConnectorGraph* pGraph = GetGraph())
        pGraph->SetDirty();
}

void CConnectorRouterGraph::Transform(const Q2DLtGeneral& t)
{
    CConnectorRouter::Transform(t);
    if (CConnectorGraph* pGraph = GetGraph())
        pGraph->SetDirty();
}

void CConnectorRouterGraph::AddExtraOutline(Q2DOutline& outline)
{
    if (CConnectorGraph* pGraph = GetGraph())
        pGraph->AddDebugOutline(outline);
}

bool CConnectorRouterGraph::IsCrossing(int n, const std::vector<CConnectorGraphNode*>& path) const
{
    if (n <= 0 || n + 1 >= static_cast<int>(path.size()))
        return false;
    // Each node holds the direction of the step leaving it, so equal values mean the route runs
    // straight through. Route must have set them before this is asked.
    if (path[n - 1]->m_direction != path[n]->m_direction)
        return false;
    // Gives a direction at right angles to the route: Up yields 1 and Down 2, Left yields 0 and
    // Right 3. With 3 - b this names both side edges. An ordinary node needs both in use, a stub
    // just one.
    const int b = (5 - path[n]->m_direction) % 4;
    const CConnectorGraphNode* pNode = path[n];
    if (pNode->m_isStub)
        return pNode->HasUsed(b) || pNode->HasUsed(3 - b);
    return pNode->HasUsed(b) && pNode->HasUsed(3 - b);
}

void CConnectorRouterGraph::AddBridge(Q2DArrayPoint& line, const std::vector<CConnectorGraphNode*>& path,
                                      int& n) const
{
    const CConnectorGraph* pGraph = GetGraph();
    const CConnectorMan* pMan = pGraph->GetManager();
    const CPoint a = pGraph->NodePosition(path[n - 1]);
    const CPoint f = pGraph->NodePosition(path[n]);
    long long r = pMan != nullptr ? pMan->GetBridgeRadius() : CConnectorMan::kDefaultDistance;
    // Keeps the arc from starting before the previous node; the same limit against the next node
    // follows once the last crossing is known.
    r = std::min(r, StepDistance(f, a));
    const long long gap = std::max<long long>(2 * r, pMan != nullptr ? pMan->GetBridgeGap() : 0);
    int current = n;
    CPoint g = pGraph->NodePosition(path[current + 1]);
    // Crossings closer than the gap share one wider bridge.
    while (IsCrossing(current + 1, path) && StepDistance(g, pGraph->NodePosition(path[current])) < gap) {
        ++current;
        g = pGraph->NodePosition(path[current + 1]);
    }
    const CPoint l = pGraph->NodePosition(path[current]);
    r = std::min(r, StepDistance(g, l));
    const CPoint centre(f.x + (l.x - f.x) / 2, f.y + (l.y - f.y) / 2);
    // With a radius of 50, crossings at x 1000 and 1060 lie closer than the gap of 100. They share
    // an arc centred on 1030 with radius 60 / 2 + 50 = 80, reaching from 950 to 1110.
    const int radius = static_cast<int>((std::abs(l.x - f.x) + std::abs(l.y - f.y)) / 2 + r);
    int start;
    if (a.x == f.x)
        start = a.y > f.y ? 180 : 0;
    else
        start = a.x <= f.x ? 270 : 90;
    // The arc starts on the side the line comes from, and the sign makes opposite directions bulge
    // the same way: 270 plus 180 passes 360, and 90 minus 180 passes 0.
    const int sweep = start >= 180 ? 18000 : -18000;
    line.AppendEllipse(radius, radius, start * 100, sweep, kRouteBridgeSteps, centre.x, centre.y);
    // Moves the caller's loop past the crossings this bridge covers, so they are not drawn again.
    n = current;
}

void CConnectorRouterGraph::Route(Q2DOutline& outline, bool rebuildGraph)
{
    CConnectorGraph* pGraph = GetGraph();
    m_handles.RemoveAll();
    m_middles.RemoveAll();
    if (m_pConnector == nullptr)
        return;
    std::vector<CConnectorGraphNode*> path;
    bool found = false;
    if (pGraph != nullptr) {
        const int spread = SpreadIndex();
        if (rebuildGraph)
            pGraph->Rebuild(spread, m_pConnector);
        // The stubs become grid lines when the graph is made for this connector.
        if (pGraph->NodeAtPoint(m_stub0) == nullptr || pGraph->NodeAtPoint(m_stub1) == nullptr)
            pGraph->Rebuild(spread, m_pConnector);
        found = pGraph->Search(m_stub0, m_stub1, path);
    }
    if (!found) {
        // With no path the line runs straight through the ends, while the handles sit on the
        // stubs.
        CConnectorRouter::Route(outline, false);
        m_handles.Add(m_stub0);
        m_handles.Add(m_stub1);
    } else {
        auto at = [&](size_t i) { return pGraph->NodePosition(path[i]); };
        if (m_end0 != m_stub0) {
            m_handles.Add(m_end0);
            if (path.size() > 1 && RouteBendsAt(m_end0, m_stub0, at(1)))
                m_handles.Add(m_stub0);
        } else {
            m_handles.Add(m_stub0);
        }
        std::vector<bool> remove(path.size(), false);
        for (size_t n = 1; n < path.size(); ++n) {
            if (at(n) == at(n - 1)) {
                // Of two nodes at the same position the earlier is dropped, as a step between them
                // has no direction.
                remove[n - 1] = true;
                continue;
            }
            const int dir = RouteStepDirection(at(n - 1), at(n));
            path[n - 1]->m_direction = dir;
            if (n >= 2) {
                // A turn becomes a handle. A straight node is dropped unless another route crosses
                // there, because AddBridge needs its position.
                if (dir != path[n - 2]->m_direction)
                    m_handles.Add(at(n - 1));
                else if (!IsCrossing(static_cast<int>(n) - 1, path))
                    remove[n - 1] = true;
            }
            // Routes laid later find these edges in use and bridge over this one.
            pGraph->MarkPathEdge(path[n], path[n - 1]);
        }
        if (path.size() > 1) {
            if (m_end1 != m_stub1 && RouteBendsAt(m_handles[m_handles.GetSize() - 1], m_stub1, m_end1))
                m_handles.Add(m_stub1);
            m_handles.Add(m_end1);
        }
        // Erasing from the back keeps the remaining indices in step with the flags.
        for (size_t n = path.size(); n-- > 0;)
            if (remove[n])
                path.erase(path.begin() + static_cast<std::ptrdiff_t>(n));
        Q2DArrayPoint line;
        if (m_end0 != m_stub0)
            line.Add(m_end0);
        for (int n = 0; n < static_cast<int>(path.size()); ++n) {
            if (IsCrossing(n, path))
                AddBridge(line, path, n);
            else
                line.Add(pGraph->NodePosition(path[n]));
        }
        if (m_end1 != m_stub1)
            line.Add(m_end1);
        AddPolyline(outline, line);
    }
    // Done for the fallback too, so its two stubs get a middle. The sums are widened so that large
    // coordinates do not overflow.
    for (INT_PTR i = 0; i + 1 < m_handles.GetSize(); ++i)
        m_middles.Add(static_cast<int>((static_cast<long long>(m_handles[i].x) + m_handles[i + 1].x) / 2),
                      static_cast<int>((static_cast<long long>(m_handles[i].y) + m_handles[i + 1].y) / 2));
}
