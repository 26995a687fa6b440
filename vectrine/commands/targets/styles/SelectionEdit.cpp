#include "commands/targets/styles/SelectionEdit.h"

#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/UndoEdit.h"

#include <Common/CmdStack.h>

#include <memory>

void EditSelection(CVectrineDoc& doc, const CString* pDescription, const std::function<void()>& edit)
{
    CDocEditScope scope(doc, pDescription);
    // An edit that records nothing (its state was recorded when the drag
    // began) still keeps the state to put back.
    std::unique_ptr<CUndoEdit> restore;
    if (pDescription == nullptr && doc.GetSelection().GetCount() > 0)
        restore = std::make_unique<CUndoEdit>(doc.GetSelection());
    try {
        edit();
    } catch (...) {
        if (restore)
            std::unique_ptr<CUndoEvent>(restore->Undo());
        else
            doc.GetCmdStack().Abandon();
        throw;
    }
}
