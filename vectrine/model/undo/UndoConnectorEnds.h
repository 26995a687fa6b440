// CUndoConnectorEnds: what a connector's ends were glued to (object and
// connection point, none for a free end). A copy of a connector lets go of
// its glue, so an edit record alone cannot give a moved end back to the
// point it left; this record does, and its inverse glues it where it went.
#pragma once

#include "model/undo/UndoEvent.h"

#include "model/objects/ObjectsForward.h"

#include <Kernel/Ptr.h>

#include <vector>

class CConnectorDo;

class CUndoConnectorEnds : public CUndoEvent
{
public:
    // Records the connector's ends as they are now.
    CUndoConnectorEnds(CVectrineDoc* pDoc, int spreadIndex, CConnectorDo* pConnector);

    // Glues each end back as recorded.
    CUndoEvent* Undo() override;

private:
    struct End {
        CBaseDoPtr object;
        int conPoint { -1 };
    };
    Kernel::CPtr<CConnectorDo> m_connector;
    std::vector<End> m_ends;
};
