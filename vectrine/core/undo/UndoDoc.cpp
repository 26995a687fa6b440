#include "core/undo/UndoDoc.h"

#include "commands/cmds/CmdUndoEvent.h"
#include "core/VectrineDoc.h"
#include "view/Selection.h"
#include "view/VectrineView.h"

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

void InvalidateSpreadRect(CVectrineDoc* pDoc, int, const CRect&)
{
    // The view does not map spread rectangles to its window yet: it redraws
    // whole.
    CVectrineView* pView = GetActiveVectrineView();
    if (pView && pDoc && pView->GetDocument() == pDoc && pView->GetSafeHwnd())
        pView->Invalidate(FALSE);
}

} // namespace UndoDoc
