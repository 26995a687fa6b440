/*
 * Holds a command group open for its lifetime and, when something is selected, sends the edit
 * hints and records an undo step if a description is given.
 */
#include "core/undo/DocEditScope.h"

#include "core/DocHint.h"
#include "core/VectrineDoc.h"
#include "core/undo/UndoDoc.h"
#include "core/undo/UndoEdit.h"
#include "view/Selection.h"

CDocEditScope::CDocEditScope(CVectrineDoc& doc, const CString* pDescription) : m_doc(doc)
{
    CSelection* pSelection = UndoDoc::GetSelection(&doc);
    // Remembered because the selection may change before the destructor runs, and EndEdit must be
    // sent exactly when BeginEdit was.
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
