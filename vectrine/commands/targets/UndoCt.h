// CUndoCt: the Edit menu's Undo and Redo (or Repeat) on the document's
// command stack, with the step's description in the item's text.
#pragma once

#include "commands/targets/BaseCt.h"

class CUndoCt : public CBaseCt
{
    DECLARE_DYNAMIC(CUndoCt)
public:
    CUndoCt() = default;

    // The menu texts the update handlers give, for the stack as it is.
    CString GetUndoText() const;
    CString GetRedoText() const;

protected:
    afx_msg void OnUndo();
    afx_msg void OnRedo();
    afx_msg void OnUpdateUndo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRedo(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    // The object selection when the last command can be repeated on it.
    CObject* RepeatTarget() const;
};
