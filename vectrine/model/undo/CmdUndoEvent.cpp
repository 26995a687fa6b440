#include "model/undo/CmdUndoEvent.h"

#include "model/document/VectrineDoc.h"
#include "model/undo/UndoEvent.h"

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
    // The record's own document, never the active one: Undo in a document
    // that is not active must leave the active one alone. A record of no
    // document (one that changes nothing) opens no group anywhere.
    CVectrineDoc* pDoc = m_pEvent->GetDocument();
    if (pDoc)
        pDoc->OpenCmdGroup();
    m_pEvent.reset(m_pEvent->Undo());
    if (pDoc)
        pDoc->CloseCmdGroup();
}
