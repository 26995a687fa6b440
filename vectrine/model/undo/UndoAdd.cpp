/*
 * Undo gathers the recorded objects in a temporary selection, builds the CUndoRem that can put
 * them back, and then takes them off the spread. The hints before the removal carry that temporary
 * selection, so the document's own selection need not match it.
 */
#include "model/undo/UndoAdd.h"

#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoRem.h"

CUndoAdd::CUndoAdd(CVectrineDoc* pDoc, int spreadIndex) : CUndoEvent(pDoc, spreadIndex) {}

CUndoAdd::CUndoAdd(CSelection& selection) : CUndoEvent(selection.GetDocument(), selection.GetSpreadIndex())
{
    AddSelection(selection);
}

CUndoAdd::~CUndoAdd() = default;

void CUndoAdd::Add(CBaseDo* pObject)
{
    if (pObject)
        m_objects.emplace_back(pObject);
}

CUndoEvent* CUndoAdd::Undo()
{
    CSelection removed(m_pDoc);
    removed.SetSpread(m_nSpread);
    removed.SetObjects(m_objects);
    Broadcast(DocHint::BeginChange, &removed);
    Broadcast(DocHint::ObjectsRemoving, &removed);
    // The positions are taken while the objects are still in place.
    auto* pRedo = new CUndoRem(removed);
    // Emptied before the removal, so that the document's selection does not go on naming objects
    // that have left the spread.
    if (CSelection* pSelection = UndoDoc::GetSelection(m_pDoc))
        pSelection->SetObjects(CBaseDoVector());
    if (CSpread* pSpread = GetSpread())
        pSpread->RemoveObjects(m_objects);
    // The record is used up: performed again, it would have no objects to remove.
    m_objects.clear();
    Broadcast(DocHint::EndChange);
    return pRedo;
}
