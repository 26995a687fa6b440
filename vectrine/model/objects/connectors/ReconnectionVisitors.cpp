/*
 * Moves or records the glue between connectors and objects when a tree of objects is copied or
 * replaced, and undoes such moves. The shared walk hands each connector it meets to the visitor's
 * VisitConnector, which asks whether the connector and its targets lie in tree A and looks up
 * their counterparts in tree B. CVBuildReconnectionList works in two steps, Build before the state
 * is put back and ReconnectFromList after it, while the other two glue during the walk.
 * CUndoUnconnect replays the records of CVReconnectAll backwards and returns the inverse event.
 */
#include "model/objects/connectors/ReconnectionVisitors.h"

#include "model/undo/UndoUnconnect.h"

#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorRouter.h"

#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"

#include <algorithm>

namespace {

// Glued ends follow their objects again after a reconnection.
void RefreshReconnected(CConnectorDo* pConnector)
{
    if (pConnector == nullptr)
        return;
    // Connectors routed on the graph only get their end points updated here; the others are
    // rerouted at once.
    pConnector->UpdateEndPoints();
    if (pConnector->GetRouter() != nullptr && !pConnector->GetRouter()->UsesGraph())
        pConnector->Reroute(false);
}

} // namespace

void CVReconnectBase::VisitObject(CBaseDo* pObject)
{
    // A connector can be reached as a child of the tree and again as an observer of each object it
    // is glued to. The list makes sure it is handled once and that the walk ends where objects
    // lead back to each other.
    if (pObject == nullptr || std::find(m_seen.begin(), m_seen.end(), pObject) != m_seen.end())
        return;
    m_seen.push_back(pObject);
    if (auto* pConnector = dynamic_cast<CConnectorDo*>(pObject)) {
        VisitConnector(pConnector);
        return;
    }
    if (pObject->GetContainer() != nullptr)
        VisitChildrenOf(pObject);
    pObject->VisitObservers(*this);
}

bool CVReconnectBase::InsideA(const CBaseDo* pObject, CArray<int>* pPath) const
{
    CArray<int> path;
    const bool inside = FindObjectPath(m_pA, pObject, path);
    if (pPath != nullptr)
        pPath->Copy(path);
    return inside;
}

CBaseDo* CVReconnectBase::Counterpart(const CBaseDo* pObject) const
{
    CArray<int> path;
    if (!InsideA(pObject, &path))
        return nullptr;
    return ObjectAtPath(m_pB, path);
}

CConnectorDo* CVReconnectBase::CounterpartConnector(const CConnectorDo* pConnector) const
{
    // Null also when the object at that path in tree B is not a connector, so callers must test it
    // even for a connector inside A.
    return dynamic_cast<CConnectorDo*>(Counterpart(pConnector));
}

void CVBuildReconnectionList::Build(CBaseDo* pObject1, CBaseDo* pObject2)
{
    m_list.clear();
    if (pObject1 == nullptr)
        return;
    // An edited connector itself keeps the glue it has now.
    if (auto* pConnector = dynamic_cast<CConnectorDo*>(pObject1)) {
        for (int i = 0; i < pConnector->GetEndCount(); ++i)
            if (CBaseDo* pTarget = pConnector->GetConnectedObject(i))
                m_list.push_back({ pConnector, pTarget, pConnector->GetConnectionPoint(i), i });
        return;
    }
    // Both trees must be set before the walk starts, because InsideA and Counterpart read them. An
    // object without a container leaves the list empty.
    m_pA = pObject1->GetContainer();
    m_pB = pObject2 != nullptr ? pObject2->GetContainer() : nullptr;
    if (m_pA != nullptr)
        VisitChildren(const_cast<CDoContainer*>(m_pA));
}

void CVBuildReconnectionList::VisitConnector(CConnectorDo* pConnector)
{
    // Nothing is glued here, only noted. A connector inside A is recorded as its copy, with all
    // its glued ends; one outside A is recorded as itself, and only for ends whose target lies in
    // A.
    const bool inside = InsideA(pConnector);
    CConnectorDo* pCopy = inside ? CounterpartConnector(pConnector) : nullptr;
    if (inside && pCopy == nullptr)
        return;
    for (int i = 0; i < pConnector->GetEndCount(); ++i) {
        CBaseDo* pTarget = pConnector->GetConnectedObject(i);
        if (pTarget == nullptr)
            continue;
        const int conPoint = pConnector->GetConnectionPoint(i);
        CBaseDo* pTargetCopy = Counterpart(pTarget);
        if (inside)
            // Glue inside the tree is kept too: the copy's state, put back
            // into the object, would otherwise leave it unglued.
            m_list.push_back({ pCopy, pTargetCopy != nullptr ? pTargetCopy : pTarget, conPoint, i });
        else if (pTargetCopy != nullptr)
            m_list.push_back({ pConnector, pTargetCopy, conPoint, i });
    }
}

void CVBuildReconnectionList::ReconnectFromList(CBaseDo* pObject1, CBaseDo* pObject2)
{
    const CDoContainer* pTree1 = pObject1 != nullptr ? pObject1->GetContainer() : nullptr;
    const CDoContainer* pTree2 = pObject2 != nullptr ? pObject2->GetContainer() : nullptr;
    // Swaps an object inside tree 2 for the one at the same path in tree 1 and passes others
    // through. A record of two copies thus becomes the live connector and the live target, while a
    // connector outside the trees stays itself.
    auto mapped = [&](CBaseDo* pObject) {
        CArray<int> path;
        if (pTree2 != nullptr && FindObjectPath(pTree2, pObject, path))
            return ObjectAtPath(pTree1, path);
        return pObject;
    };
    std::vector<CConnectorDo*> touched;
    for (const ReconnectionInfo& info : m_list) {
        auto* pConnector = dynamic_cast<CConnectorDo*>(mapped(info.connector));
        CBaseDo* pTarget = mapped(info.object);
        if (pConnector == nullptr || pTarget == nullptr || info.end >= pConnector->GetEndCount())
            continue;
        pConnector->Connect(info.end, pTarget, info.conPoint);
        touched.push_back(pConnector);
    }
    // Refreshing waits until all the glue is made, so no connector is updated with one end still
    // to be glued. A connector with two recorded ends is in the list twice and refreshed twice.
    for (CConnectorDo* pConnector : touched)
        RefreshReconnected(pConnector);
}

void CVReconnectAll::VisitConnector(CConnectorDo* pConnector)
{
    if (InsideA(pConnector)) {
        CConnectorDo* pCopy = CounterpartConnector(pConnector);
        if (pCopy == nullptr)
            return;
        // The copy may have fewer ends than the original, so both counts limit the loop.
        for (int i = 0; i < pConnector->GetEndCount() && i < pCopy->GetEndCount(); ++i) {
            CBaseDo* pTarget = pConnector->GetConnectedObject(i);
            if (pTarget == nullptr)
                continue;
            const int conPoint = pConnector->GetConnectionPoint(i);
            if (CBaseDo* pTargetCopy = Counterpart(pTarget)) {
                pCopy->Connect(i, pTargetCopy, conPoint);
            } else {
                // The target lies outside the set: the copy takes over this end and the original
                // lets go. Only this case is recorded for a connector inside A, since glue between
                // two members leaves the original as it was.
                pCopy->Connect(i, pTarget, conPoint);
                pConnector->Connect(i, nullptr, -1);
                Record(pConnector, pCopy, i);
            }
        }
        RefreshReconnected(pCopy);
        return;
    }
    bool moved = false;
    for (int i = 0; i < pConnector->GetEndCount(); ++i) {
        CBaseDo* pTarget = pConnector->GetConnectedObject(i);
        if (CBaseDo* pTargetCopy = Counterpart(pTarget)) {
            pConnector->Connect(i, pTargetCopy, pConnector->GetConnectionPoint(i));
            // For a connector outside the set the record names the target and its copy, not the
            // connector. That is why Undo also has to deal with records whose first object is no
            // connector.
            Record(pTarget, pTargetCopy, i);
            moved = true;
        }
    }
    if (moved)
        RefreshReconnected(pConnector);
}

void CVReconnectAll::Record(CBaseDo* pFrom, CBaseDo* pTo, int end)
{
    if (m_pEvent == nullptr)
        return;
    CArray<int> path;
    // With a path, Undo looks the copy up by its place in tree B instead of holding on to the
    // object. If no path is found, the object itself is recorded.
    if (m_byPath && FindObjectPath(m_pB, pTo, path))
        m_pEvent->RecordByPath(pFrom, m_pB, path, end);
    else
        m_pEvent->RecordByObject(pFrom, pTo, end);
}

void CVReconnectGroup::VisitConnector(CConnectorDo* pConnector)
{
    if (!InsideA(pConnector))
        return;
    CConnectorDo* pCopy = CounterpartConnector(pConnector);
    if (pCopy == nullptr)
        return;
    // Only the copies are glued; the originals keep their glue, and no end points are refreshed
    // here.
    for (int i = 0; i < pConnector->GetEndCount() && i < pCopy->GetEndCount(); ++i)
        if (CBaseDo* pTargetCopy = Counterpart(pConnector->GetConnectedObject(i)))
            pCopy->Connect(i, pTargetCopy, pConnector->GetConnectionPoint(i));
}

// The undo record of moved glue lives beside the visitor that fills it.
void CUndoUnconnect::RecordByObject(CBaseDo* pConnector, CBaseDo* pObject, int end)
{
    ConnectionInfo info;
    info.connector = pConnector;
    info.other = pObject;
    info.end = end;
    m_records.push_back(std::move(info));
}

void CUndoUnconnect::RecordByPath(CBaseDo* pConnector, const CDoContainer* pTree, const CArray<int>& path, int end)
{
    ConnectionInfo info;
    info.connector = pConnector;
    info.pContainer = pTree;
    info.path.assign(path.GetData(), path.GetData() + path.GetSize());
    info.end = end;
    info.byPath = true;
    m_records.push_back(std::move(info));
}

CUndoEvent* CUndoUnconnect::Undo()
{
    auto* pInverse = new CUndoUnconnect(m_pDoc, m_nSpread);
    // Last move first, so that each step finds the glue as its own move left it.
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        const ConnectionInfo& info = *it;
        CBaseDo* pOther = info.other.Get();
        if (info.byPath) {
            CArray<int> path;
            for (int index : info.path)
                path.Add(index);
            pOther = ObjectAtPath(info.pContainer, path);
        }
        if (pOther == nullptr || info.connector == nullptr)
            continue;
        if (auto* pConnector = dynamic_cast<CConnectorDo*>(info.connector.Get())) {
            auto* pOtherConnector = dynamic_cast<CConnectorDo*>(pOther);
            if (pOtherConnector == nullptr || info.end < 0 || info.end >= pConnector->GetEndCount() ||
                info.end >= pOtherConnector->GetEndCount())
                continue;
            // The glue must be read from the other connector before that one is disconnected
            // below. The inverse record has the two swapped, so undoing the inverse carries the
            // glue back again.
            pConnector->Connect(info.end, pOtherConnector->GetConnectedObject(info.end),
                                pOtherConnector->GetConnectionPoint(info.end));
            pInverse->RecordByObject(pOtherConnector, pConnector, info.end);
            pOtherConnector->Connect(info.end, nullptr, -1);
        } else {
            // The copy hands its glue back as a replaced object does.
            pInverse->RecordByObject(pOther, info.connector.Get(), info.end);
            pOther->NotifyObservers(CBaseDo::NotifyReplacing, info.connector.Get());
            pOther->NotifyObservers(CBaseDo::NotifyReplaced, info.connector.Get());
        }
    }
    // The records are used up; from here on the returned event holds what is needed to go the
    // other way.
    m_records.clear();
    return pInverse;
}
