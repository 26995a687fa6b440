/*
 * Reverses page insertion and removal, connector spacing settings, and router changes. Undoing an
 * insertion returns a removal record and the other way round, with the CPageTransfer carrying the
 * removed pages between the two. The settings and router records return one of their own kind,
 * loaded with the present state before the old state goes in. Without a document, Undo changes
 * nothing and returns null.
 */
#include "model/undo/UndoEventsPages.h"

#include "model/document/DocHint.h"
#include "model/document/Page.h"
#include "model/document/PageTransfer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorGraph.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/selection/Selection.h"
#include "model/undo/DocChangeScope.h"

CUndoAddPages::CUndoAddPages(CVectrineDoc* pDoc, int firstPageId, int count)
    : CUndoEvent(pDoc, -1), m_nFirstPageId(firstPageId), m_nCount(count)
{
}

CUndoEvent* CUndoAddPages::Undo()
{
    if (m_pDoc == nullptr)
        return nullptr;
    // Created before the removal because RemovePages fills its transfer record; the same object is
    // then returned as the inverse.
    auto* pRemoved = new CUndoRemovePages(m_pDoc);
    {
        CDocChangeScope change(*m_pDoc);
        // Emptied first, so the selection does not go on holding objects of pages about to leave
        // the document.
        m_pDoc->GetSelection().RemoveAll();
        m_pDoc->RemovePages(pRemoved->GetRecord(), m_nFirstPageId, m_nCount);
        m_pDoc->BroadcastHint(DocHint::RefreshAll);
    }
    return pRemoved;
}

CUndoRemovePages::CUndoRemovePages(CVectrineDoc* pDoc) : CUndoEvent(pDoc, -1), m_pRecord(new CPageTransfer) {}

CUndoRemovePages::~CUndoRemovePages() = default;

CUndoEvent* CUndoRemovePages::Undo()
{
    if (m_pDoc == nullptr)
        return nullptr;
    // Both numbers are read before AddPages is handed the record. With first id 4 and two saved
    // pages, the inverse is CUndoAddPages(4, 2), which takes out that same range.
    const int first = m_pRecord->GetFirstPageId();
    const int count = m_pRecord->GetSavedPageCount();
    {
        CDocChangeScope change(*m_pDoc);
        m_pDoc->GetSelection().RemoveAll();
        m_pDoc->AddPages(*m_pRecord);
        m_pDoc->BroadcastHint(DocHint::RefreshAll);
    }
    return new CUndoAddPages(m_pDoc, first, count);
}

CUndoChangeLayoutPrefs::CUndoChangeLayoutPrefs(CVectrineDoc* pDoc, int spreadIndex) : CUndoEvent(pDoc, spreadIndex) {}

void CUndoChangeLayoutPrefs::Set(int standoff, int bridgeRadius, int bridgeGap)
{
    m_nStandoff = standoff;
    m_nBridgeRadius = bridgeRadius;
    m_nBridgeGap = bridgeGap;
    m_bSet = true;
}

CUndoEvent* CUndoChangeLayoutPrefs::Undo()
{
    if (m_pDoc == nullptr)
        return nullptr;
    CConnectorMan& manager = m_pDoc->GetConnectorMan();
    auto* pInverse = new CUndoChangeLayoutPrefs(m_pDoc, m_nSpread);
    // The inverse must read the manager before the setters below overwrite it: with a standoff of
    // 5 now and 3 recorded, it keeps 5 while the manager goes back to 3.
    pInverse->Set(manager.GetStandoff(), manager.GetBridgeRadius(), manager.GetBridgeGap());
    manager.SetStandoff(m_nStandoff);
    manager.SetBridgeRadius(m_nBridgeRadius);
    manager.SetBridgeGap(m_nBridgeGap);
    m_bSet = false;
    m_pDoc->BroadcastHint(DocHint::PageLayout);
    return pInverse;
}

CUndoChangeRouter::CUndoChangeRouter(CVectrineDoc* pDoc, int spreadIndex) : CUndoEvent(pDoc, spreadIndex) {}

CUndoChangeRouter::~CUndoChangeRouter()
{
    // The record owns its router copies. Undo empties the list, so this deletes only those of a
    // record that was not performed.
    for (CConnectorRouter* pRouter : m_routers)
        DeleteConnectorRouter(pRouter);
}

void CUndoChangeRouter::Add(CConnectorDo* pConnector, CConnectorRouter* pRouter)
{
    // The three lists run in parallel: index i means the same connector in each, so they must grow
    // and be cleared together.
    m_connectors.emplace_back(pConnector);
    m_routers.push_back(pRouter);
    Centre centre;
    centre.set = pConnector->IsRotationCentreSet();
    if (centre.set)
        centre.point = pConnector->GetRotationCentre();
    m_centres.push_back(centre);
}

void CUndoChangeRouter::AddConnector(CConnectorDo* pConnector)
{
    if (pConnector == nullptr)
        return;
    // A clone keeps the recorded router apart from later changes to the connector's own; a
    // connector without a router is recorded with null.
    const CConnectorRouter* pRouter = pConnector->GetRouter();
    Add(pConnector, pRouter != nullptr ? static_cast<CConnectorRouter*>(pRouter->Clone()) : nullptr);
}

CUndoEvent* CUndoChangeRouter::Undo()
{
    if (m_pDoc == nullptr)
        return nullptr;
    auto* pInverse = new CUndoChangeRouter(m_pDoc, m_nSpread);
    CBaseDoVector connectors(m_connectors.begin(), m_connectors.end());
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    m_pDoc->GetSelection().SetObjects(connectors, m_nSpread);
    m_pDoc->BroadcastHint(DocHint::BeginEdit);
    bool graph = false;
    for (size_t i = 0; i < m_connectors.size(); ++i) {
        CConnectorDo* pConnector = m_connectors[i].Get();
        CConnectorRouter* pSaved = m_routers[i];
        const CConnectorRouter* pPresent = pConnector->GetRouter();
        // Tested before SetRouter replaces the present router. Either side counts: going from a
        // graph router to a plain one affects the graph as much as the reverse.
        graph |= (pPresent != nullptr && pPresent->UsesGraph()) || (pSaved != nullptr && pSaved->UsesGraph());
        pInverse->AddConnector(pConnector);
        pConnector->SetRouter(pSaved, false);
        // Comes after SetRouter, which would otherwise drop the centre again.
        if (m_centres[i].set)
            pConnector->SetRotationCentre(m_centres[i].point);
        // The record deletes its own copy here, and the emptied slot keeps the destructor from
        // deleting it twice.
        DeleteConnectorRouter(pSaved);
        m_routers[i] = nullptr;
    }
    if (graph)
        m_pDoc->GetConnectorGraph().SetDirty();
    m_pDoc->BroadcastHint(DocHint::EndChange);
    m_pDoc->BroadcastHint(DocHint::EndEdit);
    m_connectors.clear();
    m_routers.clear();
    m_centres.clear();
    return pInverse;
}
