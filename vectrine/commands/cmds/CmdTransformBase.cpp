/*
 * Shared base of transform commands: it refuses empty or locked selections and runs an operation
 * between two edit hints to the document.
 */
#include "commands/cmds/CmdTransformBase.h"

#include "core/DocHint.h"
#include "core/VectrineDoc.h"
#include "view/Selection.h"

IMPLEMENT_DYNAMIC(CCmdTransformBase, CCmdSelection)

bool CCmdTransformBase::CanDoOn(const CSelection& selection) const
{
    return selection.GetCount() > 0 && !selection.AnyLocked();
}

void CCmdTransformBase::ApplyBracketed(CSelection& selection, void (CCmdSelection::*operation)(CSelection&))
{
    CVectrineDoc* pDoc = selection.GetDocument();
    if (pDoc != nullptr)
        pDoc->BroadcastHint(DocHint::BeginEdit, &selection);
    (this->*operation)(selection);
    // Taken after the operation and put back after EndEdit, so handling of that hint cannot leave
    // another centre behind.
    const CPoint centre = selection.GetCentre();
    if (pDoc != nullptr)
        pDoc->BroadcastHint(DocHint::EndEdit, &selection);
    selection.SetCentre(centre);
}
