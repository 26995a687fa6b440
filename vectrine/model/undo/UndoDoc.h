// What undo records and edit scopes need of the document beyond its command
// stack and hints: its selection, and the entry that stacks a record.
#pragma once

#include <afxstr.h>
#include <atltypes.h>

class CSelection;
class CUndoEvent;
class CVectrineDoc;

namespace UndoDoc {

// The document's selection; null for no document.
CSelection* GetSelection(CVectrineDoc* pDoc);
// Wraps the record (which the stack then owns) in a command with the
// description (null for none) and records it as performed. A null record
// is passed on unchanged: nothing is recorded.
void AddUndoEvent(CVectrineDoc* pDoc, CUndoEvent* pEvent, const CString* pDescription);
// Redraws the rectangle of the spread on every drawing view of the
// document, without an update hint.
void InvalidateSpreadRect(CVectrineDoc* pDoc, int spreadIndex, const CRect& rect);

} // namespace UndoDoc
