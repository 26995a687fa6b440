/*
 * Gives the records their common base: a document, a spread index and null-tolerant access to
 * both. AddSelection feeds each selected object to the virtual Add, which is how a derived record
 * fills itself.
 */
#include "model/undo/UndoEvent.h"

#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"

CUndoEvent::CUndoEvent(CVectrineDoc* pDoc, int spreadIndex) : m_pDoc(pDoc), m_nSpread(spreadIndex) {}

CUndoEvent::CUndoEvent(CVectrineDoc* pDoc, const CSpread* pSpread)
    : m_pDoc(pDoc), m_nSpread(pDoc ? pDoc->GetSpreadIndex(pSpread) : -1)
{
}

CUndoEvent::~CUndoEvent() = default;

// Derived constructors call this, and during construction Add resolves to the version of the class
// being constructed, not to one overridden further down.
void CUndoEvent::AddSelection(CSelection& selection)
{
    m_pDoc = selection.GetDocument();
    m_nSpread = selection.GetSpreadIndex();
    // The count is read again each time: recording may change the selection.
    for (int i = 0; i < selection.GetCount(); ++i)
        Add(selection.GetAt(i));
}

CUndoEvent* CUndoEvent::Undo() { return nullptr; }

void CUndoEvent::Add(CBaseDo*) {}

// Looked up by index on each call, so the record keeps no pointer to a spread that may be gone.
CSpread* CUndoEvent::GetSpread() const { return m_pDoc ? m_pDoc->GetSpread(m_nSpread) : nullptr; }

void CUndoEvent::Broadcast(unsigned flags, CObject* pHint) const
{
    if (m_pDoc)
        m_pDoc->BroadcastHint(flags, pHint);
}
