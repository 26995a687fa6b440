/*
 * Opens a command group and records the colour table before the caller edits it, then broadcasts
 * the changed colour on destruction while that group is still open.
 */
#include "model/undo/ColourTableEditScope.h"

#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoUiColourTable.h"

CColourTableEditScope::CColourTableEditScope(CVectrineDoc& doc, CObject* pColour, const CString* pDescription)
    : m_doc(doc), m_pColour(pColour)
{
    m_doc.OpenCmdGroup();
    if (pDescription != nullptr)
        UndoDoc::AddUndoEvent(&m_doc, new CUndoUiColourTable(&m_doc), pDescription);
}

CColourTableEditScope::~CColourTableEditScope()
{
    m_doc.BroadcastHint(DocHint::ColourTableEntry, m_pColour);
    m_doc.CloseCmdGroup();
}
