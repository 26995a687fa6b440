/*
 * Puts back the settings of text frames. AddTextAtt stores frame and settings at the same index,
 * and Undo swaps them with the present ones by way of a second record.
 */
#include "model/undo/UndoTextAttAtts.h"

#include "model/document/DocHint.h"
#include "model/objects/FilledDo.h"
#include "model/objects/text/TextAtt.h"

namespace {
// Every settings field, as ApplySettings knows them.
constexpr int kAllSettings = 255;
}

CUndoTextAttAtts::CUndoTextAttAtts(CVectrineDoc* pDoc) : CUndoEvent(pDoc, -1) {}

CUndoTextAttAtts::~CUndoTextAttAtts() = default;

void CUndoTextAttAtts::AddTextAtt(CTextAtt* pFrame)
{
    if (pFrame == nullptr)
        return;
    m_frames.emplace_back(pFrame);
    m_settings.push_back(pFrame->GetSettings());
}

CUndoEvent* CUndoTextAttAtts::Undo()
{
    Broadcast(DocHint::BeginEdit);
    auto* pRedo = new CUndoTextAttAtts(m_pDoc);
    for (size_t i = 0; i < m_frames.size(); ++i) {
        CTextAtt* pFrame = m_frames[i].Get();
        // Captured before ApplySettings, or the redo would hold the restored settings instead of
        // those being replaced.
        pRedo->AddTextAtt(pFrame);
        pFrame->ApplySettings(m_settings[i], kAllSettings);
        // A frame may have no owner; one that exists is invalidated after its frame has changed.
        if (CFilledDo* pOwner = pFrame->GetOwner())
            pOwner->InvalidateAll();
    }
    Broadcast(DocHint::EndEdit);
    return pRedo;
}
