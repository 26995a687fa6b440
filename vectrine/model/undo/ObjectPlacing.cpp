/*
 * Adding and deleting both run inside one command group with BeginChange and EndChange, and both
 * hand UndoDoc::AddUndoEvent a record built from a selection. The order differs: an addition is
 * recorded once the new objects are on the spread and selected, a deletion while its objects are
 * still in place.
 */
#include "model/undo/ObjectPlacing.h"

#include "Vectrine/UndoRes.h"
#include "model/base/ResourceString.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoRem.h"

void AddNewObject(CVectrineDoc* pDoc, CBaseDo* pObject, int spreadIndex, const CString& description)
{
    if (!pObject)
        return;
    AddNewObjects(pDoc, CBaseDoVector { CBaseDoPtr(pObject) }, spreadIndex, description);
}

void AddNewObjects(CVectrineDoc* pDoc, const CBaseDoVector& objects, int spreadIndex, const CString& description)
{
    CSpread* pSpread = pDoc ? pDoc->GetSpread(spreadIndex) : nullptr;
    CSelection* pSelection = UndoDoc::GetSelection(pDoc);
    // A null document leaves both pointers null, so this test covers it as well.
    if (!pSpread || !pSelection || objects.empty())
        return;
    pDoc->OpenCmdGroup();
    pDoc->BroadcastHint(DocHint::BeginChange);
    for (const CBaseDoPtr& object : objects)
        pSpread->AddObject(object.Get());
    // The record below reads its spread and objects from the selection, so the selection must name
    // exactly the new objects first.
    pSelection->SetSpread(spreadIndex);
    pSelection->SetObjects(objects);
    pDoc->BroadcastHint(DocHint::ObjectsAdded);
    UndoDoc::AddUndoEvent(pDoc, new CUndoAdd(*pSelection), &description);
    pDoc->BroadcastHint(DocHint::EndChange);
    pDoc->CloseCmdGroup();
}

void DeleteSelection(CSelection& selection, const CString* pDescription)
{
    CVectrineDoc* pDoc = selection.GetDocument();
    if (!pDoc || selection.GetCount() == 0)
        return;
    // Positions recorded in stacking order stay valid as the objects go back.
    selection.Sort();
    pDoc->OpenCmdGroup();
    pDoc->BroadcastHint(DocHint::BeginChange);
    pDoc->BroadcastHint(DocHint::ObjectsRemoving);
    // Only a null pointer brings in the resource text; an empty description is used as given.
    const CString description = pDescription ? *pDescription : CResourceString(IDS_UNDO_CLEAR).Get();
    UndoDoc::AddUndoEvent(pDoc, new CUndoRem(selection), &description);
    // Emptying the selection would lose the list of what to remove, so the loop works from this
    // copy, which also keeps the spread index.
    const CSelection removed(selection);
    selection.SetObjects(CBaseDoVector());
    if (CSpread* pSpread = pDoc->GetSpread(removed.GetSpreadIndex()))
        for (int i = 0; i < removed.GetCount(); ++i)
            pSpread->RemoveObject(removed.GetAt(i));
    pDoc->BroadcastHint(DocHint::EndChange);
    pDoc->CloseCmdGroup();
}
