#include "core/undo/UndoDoc.h"

#include "commands/CmdUndoEvent.h"
#include "core/VectrineDoc.h"
#include "core/document/Spread.h"
#include "view/Selection.h"
#include "view/VectrineView.h"

#include <map>
#include <memory>

namespace {

std::map<CVectrineDoc*, std::unique_ptr<CSelection>>& Selections()
{
    static std::map<CVectrineDoc*, std::unique_ptr<CSelection>> selections;
    return selections;
}

} // namespace

namespace UndoDoc {

CSelection* GetSelection(CVectrineDoc* pDoc)
{
    if (!pDoc)
        return nullptr;
    std::unique_ptr<CSelection>& selection = Selections()[pDoc];
    if (!selection)
        selection = std::make_unique<CSelection>(pDoc);
    // A document freed without releasing its selection leaves it to the next
    // document made at the same address: what is not this document's goes.
    for (int i = 0; i < selection->GetCount(); ++i) {
        const CSpread* pSpread = GetSpreadOfObject(selection->GetAt(i));
        if (pSpread && pSpread->GetDocument() != pDoc) {
            selection->SetObjects(CBaseDoVector());
            break;
        }
    }
    return selection.get();
}

void ReleaseSelection(CVectrineDoc* pDoc) { Selections().erase(pDoc); }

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
