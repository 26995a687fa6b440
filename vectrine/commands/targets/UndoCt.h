// CUndoCt: the Edit menu's Undo and Redo (or Repeat) on the document's
// command stack, with the step's description in the item's text, and the
// history lists of the two toolbar buttons: picking the n-th entry of a list
// undoes (or redoes) n steps.
#pragma once

#include "commands/targets/BaseCt.h"

#include <vector>

class CUndoCt : public CBaseCt
{
    DECLARE_DYNAMIC(CUndoCt)
public:
    CUndoCt() = default;

    // The menu texts the update handlers give, for the stack as it is.
    CString GetUndoText() const;
    CString GetRedoText() const;

    // The history lists: the caption ("Undoes", "Repeats" or "Redoes") and
    // the entries, the step Undo or Redo takes next first. Redo's list holds
    // the repeat candidate alone while repeating is possible.
    CString GetHistoryCaption(bool redo) const;
    std::vector<CString> GetHistory(bool redo) const;
    // Runs Undo (or Redo) count times, as a pick of the count-th entry.
    void PickHistory(bool redo, int count);
    // Shows the list under the toolbar button (or at the cursor) and runs
    // the pick the user makes.
    void ShowHistory(bool redo);

protected:
    afx_msg void OnUndo();
    afx_msg void OnRedo();
    afx_msg void OnUpdateUndo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRedo(CCmdUI* pCmdUI);
    afx_msg void OnUndoDropDown(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnRedoDropDown(NMHDR* pNotify, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    // The object selection when the last command can be repeated on it.
    CObject* RepeatTarget() const;
};
