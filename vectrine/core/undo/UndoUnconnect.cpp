/*
 * Keeps a list of connector ends and the objects they are tied to, and moves those ties back when
 * undone. The other object is recorded either directly or as a path that is resolved only when
 * Undo runs. Undo empties its own list and returns an inverse record built from the entries it
 * carried out.
 */
#include "core/undo/UndoUnconnect.h"

#include "objects/BaseDo.h"
#include "objects/connectors/ConnectorDo.h"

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
    // Last recorded is undone first. The inverse is filled in that reversed order and walks it
    // backwards in turn, so a redo follows the original order.
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        const ConnectionInfo& info = *it;
        CBaseDo* pOther = info.other.Get();
        if (info.byPath) {
            CArray<int> path;
            for (int index : info.path)
                path.Add(index);
            pOther = ObjectAtPath(info.pContainer, path);
        }
        // An entry whose connector or other object can't be found is skipped and leaves nothing in
        // the inverse.
        if (pOther == nullptr || info.connector == nullptr)
            continue;
        if (auto* pConnector = dynamic_cast<CConnectorDo*>(info.connector.Get())) {
            auto* pOtherConnector = dynamic_cast<CConnectorDo*>(pOther);
            if (pOtherConnector == nullptr || info.end < 0 || info.end >= pConnector->GetEndCount() ||
                info.end >= pOtherConnector->GetEndCount())
                continue;
            // The connection must be read from the other connector before it is cleared below.
            pConnector->Connect(info.end, pOtherConnector->GetConnectedObject(info.end),
                                pOtherConnector->GetConnectionPoint(info.end));
            // The roles are swapped, so undoing the inverse carries the same end back. It names
            // the object itself, even when this entry used a path.
            pInverse->RecordByObject(pOtherConnector, pConnector, info.end);
            pOtherConnector->Connect(info.end, nullptr, -1);
        } else {
            // The copy hands its glue back as a replaced object does.
            pInverse->RecordByObject(pOther, info.connector.Get(), info.end);
            pOther->NotifyObservers(CBaseDo::NotifyReplacing, info.connector.Get());
            pOther->NotifyObservers(CBaseDo::NotifyReplaced, info.connector.Get());
        }
    }
    m_records.clear();
    return pInverse;
}
