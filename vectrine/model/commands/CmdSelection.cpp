/*
 * Runs an operation on a private copy of a selection and replays it for undo and redo. BaseDo
 * checks the target's type, DoOnSelection makes the copy and performs Do, and Undo and Redo send
 * UndoOn or Do through Replay. These runs all pass through ApplyBracketed, which derived commands
 * can override to add steps around the operation.
 */
#include "model/commands/CmdSelection.h"

#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"

IMPLEMENT_DYNAMIC(CCmdSelection, QCCmd)

CCmdSelection::~CCmdSelection() = default;

bool CCmdSelection::CanBaseDo(CObject* target) const
{
    const auto* pSelection = dynamic_cast<const CSelection*>(target);
    return pSelection != nullptr && CanDoOn(*pSelection);
}

bool CCmdSelection::CanDoOn(const CSelection& selection) const { return selection.GetCount() > 0; }

void CCmdSelection::BaseDo(CObject* target)
{
    if (auto* pSelection = dynamic_cast<CSelection*>(target))
        DoOnSelection(*pSelection);
}

void CCmdSelection::DoOnSelection(CSelection& selection)
{
    m_pSelection.reset(selection.Clone());
    CVectrineDoc* pDoc = selection.GetDocument();
    // Compared by address, not by content: an equal selection held elsewhere does not count as the
    // document's own. Replay uses the flag to decide whether the document's selection must be
    // overwritten first.
    m_bOwnSelection = pDoc != nullptr && &pDoc->GetSelection() == &selection;
    ApplyBracketed(*m_pSelection, &CCmdSelection::Do);
}

void CCmdSelection::ApplyBracketed(CSelection& selection, void (CCmdSelection::*operation)(CSelection&))
{
    CVectrineDoc* pDoc = selection.GetDocument();
    if (pDoc != nullptr)
        pDoc->BroadcastHint(DocHint::BeginEdit, &selection);
    (this->*operation)(selection);
    if (pDoc != nullptr)
        pDoc->BroadcastHint(DocHint::EndEdit, &selection);
}

void CCmdSelection::Undo() { Replay(&CCmdSelection::UndoOn); }

void CCmdSelection::Redo() { Replay(&CCmdSelection::Do); }

void CCmdSelection::Replay(void (CCmdSelection::*operation)(CSelection&))
{
    // Without a remembered selection the command was not performed, so there is nothing to replay.
    if (!m_pSelection)
        return;
    CVectrineDoc* pDoc = m_pSelection->GetDocument();
    if (m_bOwnSelection || pDoc == nullptr) {
        ApplyBracketed(*m_pSelection, operation);
        return;
    }
    // Performed on another selection: the document's becomes that one first.
    pDoc->BroadcastHint(DocHint::BeginChange);
    pDoc->GetSelection() = *m_pSelection;
    ApplyBracketed(*m_pSelection, operation);
    pDoc->BroadcastHint(DocHint::EndChange);
}

bool CCmdSelection::IsSameKindAndSelection(const QCCmd* other) const
{
    const auto* pOther = dynamic_cast<const CCmdSelection*>(other);
    // The classes must match exactly, not merely be related, so a caller may cast the other
    // command to its own class after this test.
    if (pOther == nullptr || pOther->GetRuntimeClass() != GetRuntimeClass())
        return false;
    // Two commands that both lack a remembered selection count as the same; if just one has it,
    // they differ.
    if (!m_pSelection || !pOther->m_pSelection)
        return !m_pSelection && !pOther->m_pSelection;
    return m_pSelection->GetObjects() == pOther->m_pSelection->GetObjects();
}
