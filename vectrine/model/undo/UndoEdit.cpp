/*
 * Each object is paired by index with a clone of its earlier state. Undo selects the objects,
 * builds the redo record from that selection and then copies the clones back into the same
 * objects, so references to them elsewhere stay good. The selection is left on the restored
 * objects.
 */
#include "model/undo/UndoEdit.h"

#include "model/document/DocHint.h"
#include "model/objects/BaseDo.h"
#include "model/objects/connectors/ReconnectionVisitors.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoDoc.h"

CUndoEdit::CUndoEdit(CVectrineDoc* pDoc, int spreadIndex) : CUndoEvent(pDoc, spreadIndex) {}

CUndoEdit::CUndoEdit(CSelection& selection) : CUndoEvent(selection.GetDocument(), selection.GetSpreadIndex())
{
    AddSelection(selection);
}

CUndoEdit::~CUndoEdit() = default;

void CUndoEdit::Add(CBaseDo* pObject)
{
    if (!pObject)
        return;
    // Cloned before either list grows: an object that yields no clone is left out of both, and
    // index i keeps meaning the same object in each.
    CBaseDoPtr clone = pObject->Clone();
    if (!clone)
        return;
    m_objects.emplace_back(pObject);
    m_clones.push_back(clone);
}

CUndoEvent* CUndoEdit::Undo()
{
    Broadcast(DocHint::BeginChange);
    CSelection local(m_pDoc);
    CSelection* pSelection = UndoDoc::GetSelection(m_pDoc);
    // Without a document a temporary selection stands in, so the redo record and the hints below
    // still have one to work from.
    if (!pSelection)
        pSelection = &local;
    pSelection->SetSpread(m_nSpread);
    pSelection->SetObjects(m_objects);
    Broadcast(DocHint::BeginEdit, pSelection);
    // Clones the present states, so it must precede the first CopyFrom.
    auto* pRedo = new CUndoEdit(*pSelection);
    // Backwards, so an object recorded twice ends in its oldest state: recorded as A and later as
    // B, it gets B first and then A.
    for (size_t i = m_objects.size(); i-- > 0;) {
        CBaseDo* pObject = m_objects[i].Get();
        // A container keeps the children it has now; only its own settings
        // and those of its children go back.
        pObject->SetCopyChildren(false);
        // Copies are unglued: the glue is noted first and made again after.
        CVBuildReconnectionList reconnection;
        reconnection.Build(pObject, m_clones[i].Get());
        pObject->CopyFrom(*m_clones[i]);
        reconnection.ReconnectFromList(pObject, m_clones[i].Get());
        pObject->SetCopyChildren(true);
    }
    pSelection->SetDirty();
    Broadcast(DocHint::EndEdit, pSelection);
    Broadcast(DocHint::EndChange);
    return pRedo;
}
