/*
 * Creates routers by kind number and provides the straight router the other kinds derive from. Its
 * route and handles are worked out afresh from the connector's ends through GetEnds, so the class
 * caches no geometry. When an observed object changes, or after a transform, a router that does
 * not use the graph has its connector update its ends and then reroute. Two process-wide counters
 * follow the lifetime of the routers and answer AllUseGraph.
 */
#include "model/objects/connectors/ConnectorRouter.h"

#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorRouterDogLeg.h"
#include "model/objects/connectors/ConnectorRouterGraph.h"
#include "model/objects/connectors/ConnectorRouterManual.h"
#include "model/objects/dimensions/DimensionRouterAngle.h"
#include "model/objects/dimensions/DimensionRouterDiag.h"
#include "model/objects/dimensions/DimensionRouterHoriz.h"
#include "model/objects/dimensions/DimensionRouterVert.h"

#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ContainerDo.h"
#include "model/objects/DoContainer.h"
#include "model/undo/UndoDoc.h"

#include <Common/FF.h>
#include <Q2DLtGeneral.h>
#include <Q2DOutline.h>

#include <atomic>

IMPLEMENT_SERIAL(CConnectorRouter, CObjectWa, VERSIONABLE_SCHEMA | 10)

namespace {
constexpr int kBaseRouterSchema = 10;
// Routers alive, all of them and those of the graph.
std::atomic<long> g_liveRouters[2];
} // namespace

template <int Kind>
CConnectorRouter::CLiveCount<Kind>::CLiveCount()
{
    ++g_liveRouters[Kind];
}

template <int Kind>
CConnectorRouter::CLiveCount<Kind>::~CLiveCount()
{
    --g_liveRouters[Kind];
}

// The constructor and destructor bodies exist only in this source file, so other files that hold
// such a counter link against these instantiations. Another counter kind needs its own line here
// and its own slot in g_liveRouters.
template class CConnectorRouter::CLiveCount<CConnectorRouter::CountAll>;
template class CConnectorRouter::CLiveCount<CConnectorRouter::CountGraph>;

bool CConnectorRouter::AllUseGraph()
{
    // Three routers of which two use the graph give 3 against 2, so false. With no routers alive 0
    // equals 0 and the answer is true.
    return g_liveRouters[CountAll].load(std::memory_order_relaxed) ==
           g_liveRouters[CountGraph].load(std::memory_order_relaxed);
}

CConnectorRouter* CConnectorRouter::Create(int kind, CConnectorDo* pConnector)
{
    CConnectorRouter* pRouter = nullptr;
    switch (kind) {
    case KindDogLeg:
        pRouter = new CConnectorRouterDogLeg;
        break;
    case KindGraph:
        pRouter = new CConnectorRouterGraph;
        break;
    case KindManual:
        pRouter = new CConnectorRouterManual;
        break;
    case CDimensionRouter::KindHorizontal:
        pRouter = new CDimensionRouterHoriz;
        break;
    case CDimensionRouter::KindVertical:
        pRouter = new CDimensionRouterVert;
        break;
    case CDimensionRouter::KindSlanted:
        pRouter = new CDimensionRouterDiag;
        break;
    case CDimensionRouter::KindAngular:
        pRouter = new CDimensionRouterAngle;
        break;
    // KindStraight ends up here, and so does an unknown number, which yields a straight router
    // instead of null.
    default:
        pRouter = new CConnectorRouter;
        break;
    }
    pRouter->m_pConnector = pConnector;
    // This has to follow the binding above, so that the router already has its connector when
    // told. Other kinds are not told here: a graph router has no current stubs until OnEndsChanged
    // is called on it.
    if (auto* pManual = dynamic_cast<CConnectorRouterManual*>(pRouter))
        pManual->OnEndsChanged();
    return pRouter;
}

CConnectorRouter* CConnectorRouter::CreateFrom(int kind, const CConnectorRouter& router)
{
    CConnectorRouter* pRouter = Create(kind, router.m_pConnector);
    pRouter->m_pDoc = router.m_pDoc;
    if (kind == KindManual) {
        // The visible path stays as it was.
        Q2DArrayPoint nodes;
        router.GetNodeHandles(nodes, nullptr);
        // The cast holds because Create makes a CConnectorRouterManual for this kind.
        static_cast<CConnectorRouterManual*>(pRouter)->SetNodesOnly(nodes);
    }
    return pRouter;
}

CObjectWa* CConnectorRouter::CopyFrom(const CObjectWa* pOther)
{
    // Both routers then refer to the same connector, as only the pointer is copied. An object that
    // is no router changes nothing, and m_writeSchema keeps its value in either case.
    if (const auto* pRouter = dynamic_cast<const CConnectorRouter*>(pOther)) {
        m_pDoc = pRouter->m_pDoc;
        m_pConnector = pRouter->m_pConnector;
    }
    return this;
}

void CConnectorRouter::GetEnds(Q2DArrayPoint& points) const
{
    points.RemoveAll();
    if (m_pConnector == nullptr)
        return;
    for (int i = 0; i < m_pConnector->GetEndCount(); ++i)
        points.Add(m_pConnector->GetEndPoint(i));
}

void CConnectorRouter::AddPolyline(Q2DOutline& outline, const Q2DArrayPoint& points)
{
    if (points.IsEmpty())
        return;
    outline.Add(new Q2DPolyPolygon(points), FALSE);
}

int CConnectorRouter::GetSegmentHandles(Q2DArrayPoint& points) const
{
    Q2DArrayPoint ends;
    GetEnds(ends);
    // Ends (0,0) and (100,40) give one handle at (50,20); three ends give two handles. The points
    // are appended, so what the caller already had in the array stays.
    for (INT_PTR i = 0; i + 1 < ends.GetSize(); ++i)
        points.Add((ends[i].x + ends[i + 1].x) / 2, (ends[i].y + ends[i + 1].y) / 2);
    return ends.IsEmpty() ? 0 : static_cast<int>(ends.GetSize()) - 1;
}

void CConnectorRouter::GetNodeHandles(Q2DArrayPoint& points, CArray<int>* pIndices) const
{
    Q2DArrayPoint ends;
    GetEnds(ends);
    for (INT_PTR i = 0; i < ends.GetSize(); ++i) {
        points.Add(ends[i]);
        if (pIndices != nullptr)
            pIndices->Add(static_cast<int>(i));
    }
}

void CConnectorRouter::SerializeRouter(CArchive& ar)
{
    if (m_writeSchema)
        QCFF::SerializeSchema(ar, kBaseRouterSchema, kBaseRouterSchema);
    // The document pointer is not stored. Loading takes it from the archive, and it becomes null
    // if that document is of another class.
    if (ar.IsLoading())
        m_pDoc = dynamic_cast<CVectrineDoc*>(ar.m_pDocument);
}

void CConnectorRouter::OnObservedChange(CBaseDo*, int code, void*)
{
    if (code != CBaseDo::NotifySelectionChanged || UsesGraph() || m_pConnector == nullptr)
        return;
    // Taken before rerouting, since the old bounds are gone afterwards. The union with the new
    // bounds covers both the place the path left and the one it now takes.
    CRect box = m_pConnector->GetBoundsRect(2);
    m_pConnector->UpdateEndPoints();
    m_pConnector->Reroute(false);
    box.UnionRect(box, m_pConnector->GetBoundsRect(2));
    for (CBaseDo* pHolder = m_pConnector->GetOutermostContainer(false); pHolder != nullptr;
         pHolder = pHolder->GetOutermostContainer(false))
        pHolder->InvalidateAll();
    if (m_pDoc != nullptr) {
        if (CSpread* pSpread = GetSpreadOfObject(m_pConnector))
            UndoDoc::InvalidateSpreadRect(m_pDoc, m_pDoc->GetSpreadIndex(pSpread), box);
    }
}

void CConnectorRouter::Route(Q2DOutline& outline, bool)
{
    Q2DArrayPoint ends;
    GetEnds(ends);
    AddPolyline(outline, ends);
}

void CConnectorRouter::Transform(const Q2DLtGeneral& t)
{
    if (m_pConnector == nullptr)
        return;
    for (int i = 0; i < m_pConnector->GetEndCount(); ++i) {
        // An attached end is left alone, so only free ends receive the transform directly.
        if (m_pConnector->GetAttachedObject(i) != nullptr)
            continue;
        CPoint point = m_pConnector->GetEndPoint(i);
        t.ApplyTo(point);
        m_pConnector->SetEndPoint(i, point);
    }
    // A router that uses the graph stops here without rerouting; CConnectorRouterGraph marks the
    // graph dirty after this call.
    if (UsesGraph())
        return;
    m_pConnector->UpdateEndPoints();
    m_pConnector->Reroute(false);
}

void DeleteConnectorRouter(CConnectorRouter* pRouter)
{
    delete pRouter;
}
