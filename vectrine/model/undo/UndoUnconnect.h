// CUndoUnconnect: glue that moved from objects to their copies (when objects
// are grouped, ungrouped or replaced), so that undo gives every moved end
// back. A record names the object that had the glue and where the glue
// went: directly, or by the index path of a copy in a tree that is found
// again at undo time. It is written beside the reconnect-all visitor that
// fills it (objects/connectors/ReconnectionVisitors.cpp).
#pragma once

#include "model/undo/UndoEvent.h"

#include "model/objects/ObjectsForward.h"

#include <Kernel/Ptr.h>
#include <afxtempl.h>

#include <vector>

class CDoContainer;

class CUndoUnconnect : public CUndoEvent
{
public:
    struct ConnectionInfo {
        Kernel::CPtr<CBaseDo> connector;  // had the glue: a connector, or the object it was glued to
        Kernel::CPtr<CBaseDo> other;      // where the glue went, when given directly
        const CDoContainer* pContainer { nullptr };  // the tree of the path
        std::vector<int> path;
        int end { 0 };
        bool byPath { false };
    };

    using CUndoEvent::CUndoEvent;

    void RecordByObject(CBaseDo* pConnector, CBaseDo* pObject, int end);
    void RecordByPath(CBaseDo* pConnector, const CDoContainer* pTree, const CArray<int>& path, int end);
    // Last record first: a connector takes its end back from the other
    // connector; an object has its copy hand every glue back to it.
    CUndoEvent* Undo() override;

    int GetCount() const { return static_cast<int>(m_records.size()); }
    const ConnectionInfo& GetRecord(int i) const { return m_records[static_cast<size_t>(i)]; }

private:
    std::vector<ConnectionInfo> m_records;
};
