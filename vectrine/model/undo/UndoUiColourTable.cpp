/*
 * Swaps the document's whole colour table with a copy taken at construction. Undo constructs the
 * opposite record, assigns the copy, then broadcasts the change.
 */
#include "model/undo/UndoUiColourTable.h"

#include "model/colour/ColourTableVn.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"

CUndoUiColourTable::CUndoUiColourTable(CVectrineDoc* pDoc) : CUndoEvent(pDoc, -1)
{
    // Without a document no copy is made, and Undo then skips the assignment.
    if (m_pDoc != nullptr)
        m_table = new CColourTableVn(m_pDoc->GetColourTable());
}

CUndoUiColourTable::~CUndoUiColourTable()
{
    if (m_table)
        m_table->RemoveAll();
}

CUndoEvent* CUndoUiColourTable::Undo()
{
    // The opposite record first: it captures the table being replaced.
    auto* pRedo = new CUndoUiColourTable(m_pDoc);
    if (m_pDoc != nullptr && m_table)
        m_pDoc->GetColourTable() = *m_table;
    Broadcast(DocHint::ColourTableEntry);
    Broadcast(DocHint::ColoursChanged);
    return pRedo;
}
