#include "core/undo/UndoDoc.h"

#include "commands/cmds/CmdUndoEvent.h"
#include "core/DocHint.h"
#include "core/VectrineDoc.h"
#include "core/document/SpreadRect.h"
#include "view/Selection.h"

namespace UndoDoc {

CSelection* GetSelection(CVectrineDoc* pDoc)
{
    return pDoc ? &pDoc->GetSelection() : nullptr;
}

void AddUndoEvent(CVectrineDoc* pDoc, CUndoEvent* pEvent, const CString* pDescription)
{
    if (!pEvent)
        return;
    Kernel::CPtr<QCCmd> cmd = new CCmdUndoEvent(pEvent, pDescription);
    if (pDoc)
        pDoc->AddCmd(cmd);
}

void InvalidateSpreadRect(CVectrineDoc* pDoc, int spreadIndex, const CRect& rect)
{
    // Every view redraws the area into its buffer as well as its window: a
    // window repaint alone would show the buffer as it was before the change.
    if (!pDoc)
        return;
    // A level line has no height of its own: give it one unit each way so
    // the area still meets the window.
    CRect grown = rect;
    grown.NormalizeRect();
    grown.InflateRect(1, 1);
    CSpreadRect area(spreadIndex, grown);
    pDoc->BroadcastHint(DocHint::InvalidateArea, &area);
}

} // namespace UndoDoc
