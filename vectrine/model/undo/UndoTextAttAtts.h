// The frame settings of text frames before a change (alignment, wrapping,
// margins, measure). Performing the record puts every kept frame's whole
// settings back, whatever the change touched.
#pragma once

#include "model/objects/text/TextFrameSettings.h"
#include "model/undo/UndoEvent.h"

#include <Kernel/Ptr.h>

#include <vector>

class CTextAtt;

class CUndoTextAttAtts : public CUndoEvent
{
public:
    explicit CUndoTextAttAtts(CVectrineDoc* pDoc);
    ~CUndoTextAttAtts() override;

    CUndoEvent* Undo() override;
    // Keeps the frame with a copy of its present settings.
    virtual void AddTextAtt(CTextAtt* pFrame);

    int GetCount() const { return static_cast<int>(m_frames.size()); }

private:
    std::vector<Kernel::CPtr<CTextAtt>> m_frames;
    std::vector<CTextFrameSettings> m_settings;
};
