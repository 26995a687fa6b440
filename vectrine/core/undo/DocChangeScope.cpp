/*
 * Brackets a document change: the command group opens before BeginChange and closes after
 * EndChange, so both hints fall inside it.
 */
#include "core/undo/DocChangeScope.h"

#include "core/DocHint.h"
#include "core/VectrineDoc.h"

CDocChangeScope::CDocChangeScope(CVectrineDoc& doc) : m_doc(doc)
{
    m_doc.OpenCmdGroup();
    m_doc.BroadcastHint(DocHint::BeginChange);
}

CDocChangeScope::~CDocChangeScope()
{
    m_doc.BroadcastHint(DocHint::EndChange);
    m_doc.CloseCmdGroup();
}
