#include "commands/cmds/CmdUndoEvent.h"

#include "core/VectrineDoc.h"
#include "core/undo/UndoEvent.h"

IMPLEMENT_DYNAMIC(CCmdUndoEvent, QCCmd)

CCmdUndoEvent::CCmdUndoEvent(CUndoEvent* pEvent, const CString* pDescription)
    : m_pEvent(pEvent), m_strDescription(pDescription ? *pDescription : CString())
{
}

CCmdUndoEvent::~CCmdUndoEvent() = default;

CString CCmdUndoEvent::GetDescription(int maxLength) const { return Shorten(m_strDescription, maxLength); }

void CCmdUndoEvent::Perform()
{
    if (!m_pEvent)
        return;
    // The record's own document: the active one may be another by the time
    // the stack of this document is undone.
    CVectrineDoc* pDoc = m_pEvent->GetDocument();
    if (!pDoc)
        pDoc = GetActiveDoc();
    if (pDoc)
        pDoc->OpenCmdGroup();
    m_pEvent.reset(m_pEvent->Undo());
    if (pDoc)
        pDoc->CloseCmdGroup();
}
