/*
 * Deletes the records left in both lists with the stack, and passes only a schema number through
 * archives.
 */
#include "model/undo/UndoStack.h"

#include "model/undo/UndoEvent.h"

#include <Common/FF.h>

IMPLEMENT_SERIAL(CUndoStack, CObject, VERSIONABLE_SCHEMA | CUndoStack::kSchema)

CUndoStack::~CUndoStack()
{
    m_undo.DeleteAll();
    m_redo.DeleteAll();
}

void CUndoStack::Serialize(CArchive& ar)
{
    int schema = kSchema;
    QCFF::SerializeSchema(ar, schema);
}
