/*
 * The constructor takes a snapshot of each end, and Undo uses the same constructor to snapshot the
 * present glue before connecting the ends as recorded. A null connector gives an empty record
 * whose Undo returns another empty one.
 */
#include "model/undo/UndoConnectorEnds.h"

#include "model/document/DocHint.h"
#include "model/objects/connectors/ConnectorDo.h"

#include <algorithm>

CUndoConnectorEnds::CUndoConnectorEnds(CVectrineDoc* pDoc, int spreadIndex, CConnectorDo* pConnector)
    : CUndoEvent(pDoc, spreadIndex), m_connector(pConnector)
{
    if (pConnector == nullptr)
        return;
    for (int i = 0; i < pConnector->GetEndCount(); ++i)
        m_ends.push_back(End { CBaseDoPtr(pConnector->GetConnectedObject(i)), pConnector->GetConnectionPoint(i) });
}

CUndoEvent* CUndoConnectorEnds::Undo()
{
    auto* pInverse = new CUndoConnectorEnds(m_pDoc, m_nSpread, m_connector.Get());
    if (!m_connector)
        return pInverse;
    Broadcast(DocHint::BeginChange);
    // The number of ends may differ from when they were recorded: with three recorded and two
    // present, only ends 0 and 1 are connected.
    const int count = std::min(static_cast<int>(m_ends.size()), m_connector->GetEndCount());
    for (int i = 0; i < count; ++i)
        m_connector->Connect(i, m_ends[static_cast<size_t>(i)].object.Get(), m_ends[static_cast<size_t>(i)].conPoint);
    Broadcast(DocHint::EndChange);
    return pInverse;
}
