// The text frame an object had before text was added to it or taken from
// it (none while it had none). Performing the record selects the object
// and gives it that frame back; the record returned keeps the frame it had.
#pragma once

#include "model/undo/UndoEvent.h"

#include <Kernel/Ptr.h>

class CFilledDo;
class CTextAtt;

class CUndoAddTextAtt : public CUndoEvent
{
public:
    CUndoAddTextAtt(CVectrineDoc* pDoc, int spreadIndex, CFilledDo* pObject);
    ~CUndoAddTextAtt() override;

    CUndoEvent* Undo() override;

private:
    Kernel::CPtr<CFilledDo> m_object;
    Kernel::CPtr<CTextAtt> m_frame;
};
