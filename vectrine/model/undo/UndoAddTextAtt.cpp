/*
 * The record holds references to an object and to one frame, and Undo exchanges that frame with
 * the one the object has now. The same code therefore adds or removes text, depending on which of
 * the two is null.
 */
#include "model/undo/UndoAddTextAtt.h"

#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoDoc.h"

CUndoAddTextAtt::CUndoAddTextAtt(CVectrineDoc* pDoc, int spreadIndex, CFilledDo* pObject)
    : CUndoEvent(pDoc, spreadIndex), m_object(pObject), m_frame(pObject != nullptr ? pObject->GetTextAtt() : nullptr)
{
}

CUndoAddTextAtt::~CUndoAddTextAtt() = default;

CUndoEvent* CUndoAddTextAtt::Undo()
{
    if (!m_object)
        return nullptr;
    Broadcast(DocHint::BeginChange);
    if (CSelection* pSelection = UndoDoc::GetSelection(m_pDoc))
        pSelection->SetSingle(m_object.Get(), m_nSpread);
    // The constructor reads the object's present frame, so this has to precede SetTextAtt.
    auto* pRedo = new CUndoAddTextAtt(m_pDoc, m_nSpread, m_object.Get());
    // The outgoing frame is cut from the story root, unless it is the recorded frame itself, which
    // stays in use.
    if (CTextAtt* pPresent = m_object->GetTextAtt(); pPresent != nullptr && pPresent != m_frame.Get())
        pPresent->SetRoot(nullptr);
    m_object->SetTextAtt(m_frame.Get());
    // A frame coming back may have lost its root when it was taken off, so it is tied to the
    // document's story root again.
    if (m_frame && m_pDoc != nullptr)
        m_frame->SetRoot(&m_pDoc->GetStoryRoot());
    if (CSelection* pSelection = UndoDoc::GetSelection(m_pDoc))
        pSelection->SetDirty();
    Broadcast(DocHint::EndChange);
    return pRedo;
}
