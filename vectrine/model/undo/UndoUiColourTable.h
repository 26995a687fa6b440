// The document's colour table before a change to it: a private copy, put
// back whole when the record is performed.
#pragma once

#include "model/undo/UndoEvent.h"

#include <Kernel/Ptr.h>

class CColourTableVn;

class CUndoUiColourTable : public CUndoEvent
{
public:
    // Copies the document's present table.
    explicit CUndoUiColourTable(CVectrineDoc* pDoc);
    ~CUndoUiColourTable() override;

    CUndoEvent* Undo() override;

    const CColourTableVn* GetTable() const { return m_table.Get(); }

private:
    Kernel::CPtr<CColourTableVn> m_table;
};
