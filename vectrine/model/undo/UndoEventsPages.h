// Undo records of page insertion and removal, of the document's automatic
// connector settings and of connector routers. Each one's Undo makes the
// reverse change and returns the record that makes it again.
#pragma once

#include "model/undo/UndoEvent.h"

#include <Kernel/Ptr.h>

#include <memory>
#include <vector>

class CConnectorDo;
class CConnectorRouter;
class CPageTransfer;

// Pages that were inserted: Undo removes them again.
class CUndoAddPages : public CUndoEvent
{
public:
    CUndoAddPages(CVectrineDoc* pDoc, int firstPageId, int count);
    CUndoEvent* Undo() override;

    int GetFirstPageId() const { return m_nFirstPageId; }
    int GetCount() const { return m_nCount; }

private:
    int m_nFirstPageId;
    int m_nCount;
};

// Pages that were removed, with what was drawn on them: Undo puts them back.
class CUndoRemovePages : public CUndoEvent
{
public:
    explicit CUndoRemovePages(CVectrineDoc* pDoc);
    ~CUndoRemovePages() override;
    // The record CVectrineDoc::RemovePages fills.
    CPageTransfer& GetRecord() { return *m_pRecord; }
    CUndoEvent* Undo() override;

private:
    std::unique_ptr<CPageTransfer> m_pRecord;
};

// The standoff, bridge radius and bridge gap of automatic connectors as
// they were before a change.
class CUndoChangeLayoutPrefs : public CUndoEvent
{
public:
    CUndoChangeLayoutPrefs(CVectrineDoc* pDoc, int spreadIndex);
    // The values to go back to.
    void Set(int standoff, int bridgeRadius, int bridgeGap);
    CUndoEvent* Undo() override;

    bool IsSet() const { return m_bSet; }

private:
    int m_nStandoff { 0 };
    int m_nBridgeRadius { 0 };
    int m_nBridgeGap { 0 };
    bool m_bSet { false };
};

// Connectors with copies of the routers they had.
class CUndoChangeRouter : public CUndoEvent
{
public:
    CUndoChangeRouter(CVectrineDoc* pDoc, int spreadIndex);
    ~CUndoChangeRouter() override;
    // Records the connector with a copy of its present router.
    void AddConnector(CConnectorDo* pConnector);
    // Undo selects the connectors and gives each its recorded router back.
    CUndoEvent* Undo() override;

    int GetCount() const { return static_cast<int>(m_connectors.size()); }

private:
    void Add(CConnectorDo* pConnector, CConnectorRouter* pRouter);

    std::vector<Kernel::CPtr<CConnectorDo>> m_connectors;
    std::vector<CConnectorRouter*> m_routers;
    // A new router reroutes and lets the centre of rotation go; the one the
    // connector had comes back with its router.
    struct Centre {
        bool set { false };
        CPoint point { 0, 0 };
    };
    std::vector<Centre> m_centres;
};
