/*
 * Nests both change hints inside one command group, so each is sent while the group is open.
 */
#include "model/undo/DocChangeScope.h"

#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"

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
