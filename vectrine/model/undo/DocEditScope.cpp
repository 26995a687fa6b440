/*
 * Construction opens the group, announces the edit and then records the selection while it is
 * still unchanged; destruction closes the bracket in reverse, hint before group.
 */
#include "model/undo/DocEditScope.h"

#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"

CDocEditScope::CDocEditScope(CVectrineDoc& doc, const CString* pDescription) : m_doc(doc)
{
    CSelection* pSelection = UndoDoc::GetSelection(&doc);
    // Kept for the destructor, so BeginEdit and EndEdit stay paired even if the edit empties or
    // fills the selection.
    m_bEmpty = pSelection->GetCount() == 0;
    m_doc.OpenCmdGroup();
    if (m_bEmpty)
        return;
    m_doc.BroadcastHint(DocHint::BeginEdit);
    if (pDescription)
        UndoDoc::AddUndoEvent(&m_doc, new CUndoEdit(*pSelection), pDescription);
}

CDocEditScope::~CDocEditScope()
{
    if (!m_bEmpty)
        m_doc.BroadcastHint(DocHint::EndEdit);
    m_doc.CloseCmdGroup();
}
