/*
 * Replaces one linked colour by another throughout a document, in its objects through a visitor
 * and in its colour table by a loop. Redo captures the entry's present colour and relinks from it
 * to the new one; Undo runs the same Relink with the two exchanged.
 */
#include "model/commands/CmdEditLinkedColour.h"

#include "Vectrine/AttributesRes.h"
#include "model/colour/ColourTableVn.h"
#include "model/colour/ColourVisitors.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"

#include <Common/ResString.h>

IMPLEMENT_DYNAMIC(CCmdEditLinkedColour, QCCmd)

CCmdEditLinkedColour::CCmdEditLinkedColour(CVectrineDoc& doc, int index, const CLinkedColour& colour)
    : m_doc(doc), m_pTable(&doc.GetColourTable()), m_index(index), m_new(colour)
{
}

CCmdEditLinkedColour::~CCmdEditLinkedColour() = default;

CString CCmdEditLinkedColour::GetDescription(int maxLength) const
{
    return Shorten(QCResString(IDS_CMD_EDIT_LINKED_COLOUR), maxLength);
}

void CCmdEditLinkedColour::Redo()
{
    const QuarnGDI::CColour* pEntry = m_pTable->GetAt(m_index);
    if (pEntry == nullptr)
        return;
    // The old colour is copied before Relink overwrites the entry. A plain entry is wrapped as a
    // linked colour, so that both directions work on one type. With no entry at the index nothing
    // is captured, and Undo has nothing to do.
    if (const auto* pLinked = dynamic_cast<const CLinkedColour*>(pEntry))
        m_pOld = std::make_unique<CLinkedColour>(*pLinked);
    else
        m_pOld = std::make_unique<CLinkedColour>(pEntry);
    Relink(*m_pOld, m_new);
}

void CCmdEditLinkedColour::Undo()
{
    if (m_pOld)
        Relink(m_new, *m_pOld);
}

void CCmdEditLinkedColour::Relink(const CLinkedColour& from, const CLinkedColour& to)
{
    m_doc.OpenCmdGroup();
    m_doc.BroadcastHint(DocHint::BeginEdit);
    CVUpdateLinkedColour update(from, to);
    update.VisitDocument(&m_doc);
    for (int i = 0; i < m_pTable->GetCount(); ++i) {
        const QuarnGDI::CColour* pEntry = m_pTable->GetAt(i);
        if (pEntry == nullptr || !from.EqualColourValue(*pEntry))
            continue;
        CLinkedColour colour(to);
        // The tint belongs to the entry: one at tint 40 takes the new colour but stays at 40.
        colour.SetTint(pEntry->GetTint());
        m_pTable->SetAt(i, colour);
    }
    m_doc.BroadcastHint(DocHint::ColourScheme);
    m_doc.BroadcastHint(DocHint::EndEdit);
    m_doc.BroadcastHint(DocHint::ColoursChanged);
    m_doc.CloseCmdGroup();
}
