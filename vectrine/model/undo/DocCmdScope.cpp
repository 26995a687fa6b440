/*
 * The lifetime of the object is that of the group: commands passed to DoCmd between construction
 * and destruction fall inside it, and leaving the block by an exception closes it too.
 */
#include "model/undo/DocCmdScope.h"

#include "model/document/VectrineDoc.h"

#include <Common/CmdStack.h>

CDocCmdScope::CDocCmdScope(CVectrineDoc& doc, const CString& description) : m_doc(doc)
{
    m_doc.GetCmdStack().Open(description.IsEmpty() ? nullptr : description.GetString());
}

CDocCmdScope::~CDocCmdScope() { m_doc.GetCmdStack().Close(); }

void CDocCmdScope::DoCmd(const Kernel::CPtr<QCCmd>& cmd) { m_doc.DoCmd(cmd); }
