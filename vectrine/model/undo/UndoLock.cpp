/*
 * Restores the locked flag of recorded objects inside one command group. Add stores each object
 * with its flag at that moment, and Undo builds the opposite record through the same Add.
 */
#include "model/undo/UndoLock.h"

#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"

CUndoLock::CUndoLock(CVectrineDoc* pDoc, int spreadIndex) : CUndoEvent(pDoc, spreadIndex) {}

CUndoLock::~CUndoLock() = default;

void CUndoLock::Add(CBaseDo* pObject)
{
    if (!pObject)
        return;
    m_objects.emplace_back(pObject);
    m_locked.Add(pObject->HasFlag(CBaseDo::FlagLocked) ? 1 : 0);
}

CUndoEvent* CUndoLock::Undo()
{
    if (m_pDoc)
        m_pDoc->OpenCmdGroup();
    Broadcast(DocHint::BeginEdit);
    auto* pRedo = new CUndoLock(m_pDoc, m_nSpread);
    for (size_t i = 0; i < m_objects.size(); ++i) {
        CBaseDo* pObject = m_objects[i].Get();
        // Must precede SetFlag: an unlocked object recorded as locked enters the redo as 0, then
        // gets its flag set.
        pRedo->Add(pObject);
        pObject->SetFlag(CBaseDo::FlagLocked, m_locked[int(i)] != 0);
    }
    Broadcast(DocHint::EndEdit);
    if (m_pDoc)
        m_pDoc->CloseCmdGroup();
    m_objects.clear();
    m_locked.SetSize(0);
    return pRedo;
}
