#include "model/objects/connectors/ConnectorDo.h"
#include "model/base/ResourceTexts.h"

#include "model/objects/connectors/ConnectorRouter.h"
#include "model/objects/connectors/ConnectorRouterManual.h"

#include "model/base/ResourceString.h"
#include "model/objects/DoContainer.h"
#include "model/objects/PolyCurveDo.h"
#include "model/units/Measure.h"
#include "Vectrine/ConnectorsRes.h"

#include <Common/FF.h>
#include <Kernel/ArchiveMaps.h>
#include <Kernel/PtrMap.h>
#include <Q2DOutline.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/fills/FillNone.h>

#include <algorithm>
#include <atomic>
#include <memory>

IMPLEMENT_SERIAL(CConnectorDo, CFilledDo, VERSIONABLE_SCHEMA | 14)

namespace {

constexpr int kOldestConnectorSchema = 10;
constexpr int kConnectorSchema = 14;
// Router schemas are stored from this connector schema on.
constexpr int kFirstRouterSchema = 13;
// Older schemas kept the ends in 1/1440 inch.
constexpr int kFirstDocUnits = 14;
// The least an end takes in a record: its point, a null object tag and the
// connection-point index.
constexpr ULONGLONG kMinConnectorEndBytes = 8 + 2 + 4;
constexpr int kMaxConnectorEnds = 1 << 16;

bool IsObservingConnector(const CBaseDo* pObject, const CBaseDo* pObserver)
{
    for (const CBaseDoPtr& observer : pObject->GetObservers())
        if (observer.Get() == pObserver)
            return true;
    return false;
}

void ObserveTarget(CBaseDo* pObject, CBaseDo* pObserver)
{
    if (pObject != nullptr && !IsObservingConnector(pObject, pObserver))
        pObject->AddObserver(pObserver);
}

// An older line-style object: only an absent one or a line style of today's
// kinds can be taken; anything else is refused by the archive.
void ReadOlderConnectorLineStyle(CArchive& ar, CConnectorDo& connector)
{
    CObject* pObject = ar.ReadObject(nullptr);
    if (pObject == nullptr)
        return;
    // The connector keeps a copy; the object read goes unless the data
    // named it for another holder too.
    const bool own = ar.IsUnsharedRead(pObject) != FALSE;
    if (auto* pStyle = dynamic_cast<QuarnGDI::CLineStyle*>(pObject)) {
        connector.SetLineStyle(*pStyle, QuarnGDI::CLineStyle::MaskAll);
        if (own)
            delete pObject;
        return;
    }
    if (own)
        delete pObject;
    AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
}

// Connectors alive in the process, in documents, undo records and
// clipboards alike.
std::atomic<int> g_liveConnectors { 0 };
std::atomic<unsigned long long> g_boxChanges { 0 };

} // namespace

CConnectorDo::CConnectorDo() : m_pRoute(new Q2DOutline)
{
    CFilledDo::SetFill(QuarnGDI::CFillNone(), false, true);
    ++g_liveConnectors;
}

bool CConnectorDo::AnyAlive()
{
    return g_liveConnectors.load(std::memory_order_relaxed) > 0;
}

unsigned long long CConnectorDo::GetBoxChanges()
{
    return g_boxChanges.load(std::memory_order_relaxed);
}

void CConnectorDo::InvalidateCaches()
{
    CFilledDo::InvalidateCaches();
    g_boxChanges.fetch_add(1, std::memory_order_relaxed);
}

CConnectorDo::~CConnectorDo()
{
    --g_liveConnectors;
    if (InDocument())
        for (int i = 0; i < m_nEndCount; ++i)
            if (m_ends[i].object != nullptr)
                m_ends[i].object->RemoveObserver(this);
    DeleteConnectorRouter(m_pRouter);
    delete m_pRoute;
}

void CConnectorDo::Unobserve(CBaseDo* pObject)
{
    if (pObject != nullptr && InDocument())
        pObject->RemoveObserver(this);
}

CString CConnectorDo::GetTypeName() const
{
    const CResourceString& name = ResourceTexts::Get(IDS_TYPE_CONNECTOR);
    return name.Get();
}

void CConnectorDo::GetCurves(Q2DPolyPolyCurve* pCurves) const
{
    if (pCurves == nullptr)
        return;
    auto* pMember = new Q2DPolyCurve;
    for (INT_PTR i = 0; i < m_pRoute->GetSize(); ++i)
        pMember->AddCurves(*m_pRoute->GetAt(i), m_pRoute->IsClosed(i));
    pCurves->Add(pMember);
}

void CConnectorDo::AddOutline(Q2DPolyPolyCurve& curves) const
{
    GetCurves(&curves);
}

void CConnectorDo::GetOutline(Q2DOutline* pOutline, int) const
{
    if (pOutline != nullptr)
        pOutline->Append(*m_pRoute);
}

void CConnectorDo::ConvertToCurves(CBaseDoVector& curves) const
{
    Q2DOutline outline;
    GetOutline(&outline, 1);
    for (INT_PTR i = 0; i < outline.GetSize(); ++i) {
        Kernel::CPtr<CPolyCurveDo> curve = new CPolyCurveDo(*outline.GetAt(i), outline.IsClosed(i) != FALSE);
        curve->CopyAttributes(this);
        curves.emplace_back(curve.Get());
    }
}

CBaseDo* CConnectorDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CFilledDo::CopyFrom(other);
    const auto* pOther = dynamic_cast<const CConnectorDo*>(&other);
    if (pOther == nullptr)
        return this;
    // The copy lets go of what it was glued to: the reconnection visitors
    // glue it again where that is wanted.
    for (int i = 0; i < m_nEndCount; ++i) {
        Unobserve(m_ends[i].object);
        m_ends[i] = objectInfo {};
    }
    SetEndCount(pOther->m_nEndCount);
    CConnectorRouter* pRouter = nullptr;
    if (pOther->m_pRouter != nullptr) {
        pRouter = static_cast<CConnectorRouter*>(pOther->m_pRouter->Clone());
        pRouter->SetConnector(this);
    }
    ReplaceRouter(pRouter);
    m_pRoute->DeleteAll();
    m_pRoute->Append(*pOther->m_pRoute);
    for (int i = 0; i < m_nEndCount; ++i)
        m_ends[i].point = pOther->m_ends[i].point;
    InvalidateCaches();
    return this;
}

bool CConnectorDo::SetLineStyle(const QuarnGDI::CLineStyle& style, unsigned long mask)
{
    // Arrowheads and other line ends belong at the route's own ends.
    std::unique_ptr<QuarnGDI::CLineStyle> clone(style.Clone());
    clone->SetIsInternalEnds(true);
    return CFilledDo::SetLineStyle(*clone, mask | QuarnGDI::CLineStyle::MaskInternalEnds);
}

void CConnectorDo::Transform(const Q2DLtGeneral& t)
{
    t.ApplyTo(*m_pRoute);
    if (m_pRouter != nullptr)
        m_pRouter->Transform(t);
    InvalidateCaches();
}

void CConnectorDo::NotifyObservers(int code, void* pArg)
{
    CFilledDo::NotifyObservers(code, pArg);
    if (code == NotifyDetached) {
        for (int i = 0; i < m_nEndCount; ++i)
            if (m_ends[i].object != nullptr) {
                // An object no one holds any more is being destroyed (a group
                // taking the connector glued to it along): holding it would
                // bring it back, so the end lets it go.
                const bool ending = m_ends[i].object->GetRefCount() == 0;
                if (!ending)
                    m_ends[i].held = m_ends[i].object;
                m_ends[i].object->RemoveObserver(this);
                if (ending)
                    m_ends[i].object = nullptr;
            }
    } else if (code == NotifyAttached) {
        for (int i = 0; i < m_nEndCount; ++i) {
            if (m_ends[i].object == nullptr)
                continue;
            ObserveTarget(m_ends[i].object, this);
            m_ends[i].detached = m_ends[i].object->GetParent() == nullptr;
            m_ends[i].held = nullptr;
        }
    }
}

void CConnectorDo::OnObservedChange(CBaseDo* pSender, int code, void* pOther)
{
    auto* pOtherObject = static_cast<CBaseDo*>(pOther);
    for (int i = 0; i < m_nEndCount; ++i) {
        objectInfo& end = m_ends[i];
        if (pSender == nullptr || end.object != pSender)
            continue;
        switch (code) {
        case NotifyDestroyed:
            Unobserve(pSender);
            end.object = nullptr;
            end.conPoint = -1;
            end.detached = false;
            break;
        case NotifyReplacing:
            end.pendingObject = pOtherObject;
            break;
        case NotifyReplaced: {
            CBaseDo* pNew = pOtherObject != nullptr ? pOtherObject : end.pendingObject;
            if (pNew == nullptr)
                break;
            Unobserve(pSender);
            if (InDocument())
                ObserveTarget(pNew, this);
            end.object = pNew;
            end.pendingObject = nullptr;
            end.detached = pNew->GetParent() == nullptr;
            break;
        }
        case NotifyDetached:
            end.detached = true;
            break;
        case NotifyAttached:
            end.detached = false;
            break;
        default:
            break;
        }
    }
    if (m_pRouter != nullptr)
        m_pRouter->OnObservedChange(pSender, code, pOther);
}

void CConnectorDo::ReplaceRouter(CConnectorRouter* pRouter)
{
    DeleteConnectorRouter(m_pRouter);
    m_pRouter = pRouter;
}

void CConnectorDo::SetRouter(const CConnectorRouter* pRouter, bool rebuildGraph)
{
    CConnectorRouter* pClone = nullptr;
    if (pRouter != nullptr) {
        pClone = static_cast<CConnectorRouter*>(pRouter->Clone());
        pClone->SetConnector(this);
    }
    ReplaceRouter(pClone);
    if (m_pRouter == nullptr)
        return;
    SetEndCount(m_pRouter->GetEndCount());
    if (m_pRouter->UsesGraph())
        return;
    UpdateEndPoints();
    Reroute(rebuildGraph);
}

void CConnectorDo::SetEndCount(int count)
{
    count = std::max(count, 0);
    for (int i = count; i < m_nEndCount; ++i)
        if (m_ends[i].object != nullptr)
            Unobserve(m_ends[i].object);
    m_ends.SetSize(count);
    for (int i = m_nEndCount; i < count; ++i)
        m_ends[i] = objectInfo {};
    m_nEndCount = count;
}

bool CConnectorDo::Connect(int end, CBaseDo* pObject, int conPoint)
{
    objectInfo& info = m_ends[end];
    // A connector is never the target of another, nor of itself.
    if (pObject == this || dynamic_cast<CConnectorDo*>(pObject) != nullptr)
        pObject = nullptr;
    if (info.object != nullptr) {
        bool sharedWithOtherEnd = false;
        for (int i = 0; i < m_nEndCount; ++i)
            sharedWithOtherEnd = sharedWithOtherEnd || (i != end && m_ends[i].object == info.object);
        if (!sharedWithOtherEnd)
            Unobserve(info.object);
    }
    info.object = pObject;
    info.conPoint = conPoint;
    info.pendingObject = nullptr;
    info.detached = false;
    info.held = nullptr;
    if (pObject == nullptr)
        return false;
    if (InDocument())
        ObserveTarget(pObject, this);
    else
        info.held = pObject;
    info.detached = pObject->GetParent() == nullptr;
    return !info.detached;
}

void CConnectorDo::UpdateEndPoints()
{
    const bool all = UsesAllConnectionPoints();
    std::vector<CPoint> positions(static_cast<size_t>(m_nEndCount));
    for (int i = 0; i < m_nEndCount; ++i) {
        const objectInfo& end = m_ends[i];
        positions[i] = end.point;
        if (end.object == nullptr || end.object->GetParent() == nullptr || end.conPoint == -1)
            continue;
        Q2DArrayPoint points;
        end.object->GetSnapPoints(points, all);
        if (points.IsEmpty())
            continue;
        const int index = std::clamp<int>(end.conPoint, 0, static_cast<int>(points.GetSize()) - 1);
        positions[i] = points[index];
    }
    if (!all && m_nEndCount >= 2) {
        // An end glued to the object as a whole sits on the side middle
        // nearest its neighbouring end.
        const int last = m_nEndCount - 1;
        const objectInfo& first = m_ends[0];
        if (first.object != nullptr && first.conPoint == 0 && !first.detached) {
            positions[0] = positions[1];
            FindNearestSnapPoint(first.object, positions[0], false, true);
        }
        const objectInfo& end = m_ends[last];
        if (end.object != nullptr && end.conPoint == 0 && !end.detached) {
            positions[last] = positions[last - 1];
            FindNearestSnapPoint(end.object, positions[last], false, true);
        }
    }
    for (int i = 0; i < m_nEndCount; ++i)
        m_ends[i].point = positions[i];
    if (m_pRouter != nullptr)
        m_pRouter->OnEndsChanged();
}

void CConnectorDo::Reroute(bool rebuildGraph)
{
    const bool hadRoute = HasRoute();
    CRect oldBox;
    if (hadRoute && !rebuildGraph)
        oldBox = GetBoundsRect(0);
    RebuildRoute(rebuildGraph);
    if (rebuildGraph || !hadRoute)
        return;
    const CRect newBox = GetBoundsRect(0);
    if (newBox != oldBox)
        FollowBox(Q2DLtGeneral(newBox, oldBox));
}

void CConnectorDo::RebuildRoute(bool rebuildGraph)
{
    m_pRoute->DeleteAll();
    if (m_pRouter != nullptr)
        m_pRouter->Route(*m_pRoute, rebuildGraph);
    InvalidateAll();
}

void CConnectorDo::FollowBox(const Q2DLtGeneral& t)
{
    // Fills, transparency and effects follow the change of the connector's
    // box; the line keeps its width, which a longer route must not change.
    CBaseDo::TransformEffects(t);
    std::unique_ptr<QuarnGDI::CFill> fill(GetFill(false, true).Clone());
    fill->Transform(t);
    CFilledDo::SetFill(*fill, false, true);
    std::unique_ptr<QuarnGDI::CFill> lineFill(GetLineFill().Clone());
    lineFill->Transform(t);
    CFilledDo::SetLineFill(*lineFill);
    std::unique_ptr<QuarnGDI::CFill> transparency(GetTransparency().Clone());
    transparency->Transform(t);
    CFilledDo::SetTransparency(*transparency);
}

bool CConnectorDo::HasRoute() const
{
    return !m_pRoute->IsEmpty();
}

bool CConnectorDo::IsConnector() const
{
    return m_pRouter != nullptr && m_pRouter->IsConnectorRouter();
}

void CConnectorDo::GetNodeHandles(Q2DArrayPoint& points, CArray<int>* pIndices) const
{
    if (m_pRouter != nullptr)
        m_pRouter->GetNodeHandles(points, pIndices);
}

int CConnectorDo::GetSegmentHandles(Q2DArrayPoint& points) const
{
    return m_pRouter != nullptr ? m_pRouter->GetSegmentHandles(points) : 0;
}

void CConnectorDo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, kOldestConnectorSchema, kConnectorSchema);
    if (schema <= 11)
        CBaseDo::Serialize(ar);
    else
        CFilledDo::Serialize(ar);
    if (ar.IsStoring()) {
        int count = m_nEndCount;
        QCFF::Serialize(ar, count);
        for (int i = 0; i < m_nEndCount; ++i) {
            QCFF::Serialize(ar, static_cast<POINT&>(m_ends[i].point));
            ar.WriteObject(m_ends[i].object);
            QCFF::SerializeAsDWord(ar, m_ends[i].conPoint);
        }
        ar.WriteObject(m_pRouter);
        if (m_pRouter != nullptr) {
            m_pRouter->SetWriteSchema(true);
            m_pRouter->SerializeRouter(ar);
        }
        return;
    }

    // Ends are object references read through the archive's maps, so a
    // target written elsewhere in the same archive is shared. A target first
    // met inside this record has no owner yet: its container may take it
    // later in the same load, or nobody does. The load keeps it alive until
    // it ends, so an object nobody took goes then (and tells the connectors
    // naming it) instead of being left behind holding them.
    const bool keepTargets = Persist::CArchiveMaps::Instance().IsOpen(ar);
    // Nothing observes a connector (it is never a target), so an observer
    // list in its record could only tie it in a cycle with the objects
    // named there. They are let go, kept alive until the load ends so none
    // goes while the archive may still name it.
    if (keepTargets && GetObserverCount() > 0) {
        const CBaseDoVector observers = GetObservers();
        for (const CBaseDoPtr& observer : observers) {
            Persist::CArchiveMaps::Instance().GetMap(ar).KeepUntilClosed(std::make_shared<CBaseDoPtr>(observer));
            RemoveObserver(observer.Get());
        }
    }
    auto readTarget = [&]() -> CBaseDo* {
        CBaseDo* pObject = static_cast<CBaseDo*>(ar.ReadObject(RUNTIME_CLASS(CBaseDo)));
        if (pObject != nullptr && pObject != this && keepTargets)
            Persist::CArchiveMaps::Instance().GetMap(ar).KeepUntilClosed(std::make_shared<CBaseDoPtr>(pObject));
        if (pObject == this || dynamic_cast<CConnectorDo*>(pObject) != nullptr)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        return pObject;
    };
    CArray<objectInfo> ends;
    if (schema == kOldestConnectorSchema) {
        ends.SetSize(2);
        QCFF::Serialize(ar, static_cast<POINT&>(ends[0].point));
        QCFF::Serialize(ar, static_cast<POINT&>(ends[1].point));
        ReadOlderConnectorLineStyle(ar, *this);
        ends[0].object = readTarget();
        ends[1].object = readTarget();
    } else {
        int count = 0;
        QCFF::Serialize(ar, count);
        if (count < 0 || count > kMaxConnectorEnds || static_cast<ULONGLONG>(count) * kMinConnectorEndBytes > ar.GetAvailableBound())
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        ends.SetSize(count);
        for (int i = 0; i < count; ++i) {
            QCFF::Serialize(ar, static_cast<POINT&>(ends[i].point));
            ends[i].object = readTarget();
            QCFF::SerializeAsDWord(ar, ends[i].conPoint);
        }
        if (schema < kConnectorSchema)
            ReadOlderConnectorLineStyle(ar, *this);
    }
    CObject* pRead = ar.ReadObject(RUNTIME_CLASS(CConnectorRouter));
    auto* pRouter = static_cast<CConnectorRouter*>(pRead);
    // Every connector owns its own router: one read twice is damage.
    if (pRouter == nullptr || pRouter->GetConnector() != nullptr)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    pRouter->SetConnector(this);
    ReplaceRouter(pRouter);
    pRouter->SetWriteSchema(schema >= kFirstRouterSchema);
    pRouter->SerializeRouter(ar);
    if (schema == kOldestConnectorSchema) {
        QCFF::SerializeAsDWord(ar, ends[0].conPoint);
        QCFF::SerializeAsDWord(ar, ends[1].conPoint);
    }
    if (schema < kFirstDocUnits) {
        for (INT_PTR i = 0; i < ends.GetSize(); ++i)
            ends[i].point = CPoint(TwipsToDocUnits(ends[i].point.x), TwipsToDocUnits(ends[i].point.y));
        // The manual nodes of such a record are in the same older units as
        // its ends; left alone, the inner bends would shrink toward the origin.
        if (auto* pManual = dynamic_cast<CConnectorRouterManual*>(pRouter)) {
            Q2DArrayPoint nodes = pManual->GetNodes();
            for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
                nodes[i] = CPoint(TwipsToDocUnits(nodes[i].x), TwipsToDocUnits(nodes[i].y));
            pManual->SetNodesOnly(nodes);
        }
    }
    m_ends.Copy(ends);
    m_nEndCount = static_cast<int>(ends.GetSize());
    // Whatever the load does with a target afterwards, its end must hear of
    // it: one nobody took is destroyed when the load ends.
    if (keepTargets)
        for (int i = 0; i < m_nEndCount; ++i)
            ObserveTarget(m_ends[i].object, this);
    // The route is not stored: it is drawn through the stored ends until the
    // view reroutes (an automatic route waits for the graph, straight till then).
    m_pRoute->DeleteAll();
    if (m_pRouter->UsesGraph()) {
        m_pRouter->CConnectorRouter::Route(*m_pRoute, false);
    } else {
        m_pRouter->OnEndsChanged();
        m_pRouter->Route(*m_pRoute, false);
    }
    InvalidateCaches();
}

int FindNearestSnapPoint(const CBaseDo* pObject, CPoint& point, bool all, bool skipCentre)
{
    if (pObject == nullptr)
        return -1;
    Q2DArrayPoint points;
    pObject->GetSnapPoints(points, all);
    const int first = skipCentre ? 1 : 0;
    if (points.GetSize() <= first)
        return -1;
    int best = first;
    auto distance = [&](int i) {
        const double dx = static_cast<double>(points[i].x) - point.x;
        const double dy = static_cast<double>(points[i].y) - point.y;
        return dx * dx + dy * dy;
    };
    double bestDistance = distance(first);
    for (int i = first + 1; i < points.GetSize(); ++i) {
        const double d = distance(i);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    point = points[best];
    return best;
}

bool FindObjectPath(const CDoContainer* pList, const CBaseDo* pObject, CArray<int>& path)
{
    if (pList == nullptr || pObject == nullptr)
        return false;
    for (int i = 0; i < pList->GetCount(); ++i) {
        const CBaseDo* pChild = pList->GetAt(i);
        if (pChild == nullptr)
            continue;
        path.Add(i);
        if (pChild == pObject || FindObjectPath(pChild->GetContainer(), pObject, path))
            return true;
        path.RemoveAt(path.GetSize() - 1);
    }
    return false;
}

CBaseDo* ObjectAtPath(const CDoContainer* pList, const CArray<int>& path, int start)
{
    CBaseDo* pObject = nullptr;
    for (INT_PTR i = start; i < path.GetSize(); ++i) {
        if (pList == nullptr || path[i] < 0 || path[i] >= pList->GetCount())
            return nullptr;
        pObject = pList->GetAt(path[i]);
        pList = pObject != nullptr ? pObject->GetContainer() : nullptr;
    }
    return pObject;
}
