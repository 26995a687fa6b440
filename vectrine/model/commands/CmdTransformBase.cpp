/*
 * Refuses selections that are empty or hold locked objects, and wraps each geometric operation in
 * the edit hints while carrying the selection's centre across them.
 */
#include "model/commands/CmdTransformBase.h"

#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"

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
    // Read between the operation and EndEdit: earlier it would be the centre before the transform,
    // later the recomputed one.
    const CPoint centre = selection.GetCentre();
    if (pDoc != nullptr)
        pDoc->BroadcastHint(DocHint::EndEdit, &selection);
    selection.SetCentre(centre);
}
