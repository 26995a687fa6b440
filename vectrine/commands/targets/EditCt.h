// CEditCt: the command target of the Edit menu: Erase, Cut, Copy, Paste,
// Paste Link, Paste Special and Select All, the current-selection item, the
// outside picture editor, and the default double-click commands of the
// object contexts. The clipboard formats and pasting belong to the data
// source and the view's import manager.
#pragma once

#include "commands/targets/BaseCt.h"

class CEditCt : public CBaseCt
{
    DECLARE_DYNAMIC(CEditCt)
public:
    CEditCt();

    // Command ids of this target that have no framework name.
    enum : UINT {
        IdCurrentSelection = 32958,
        IdOpenOleObject = 32966,
        IdEditGroup = 33097,
        IdOutsideEdit = 33071,
        IdOutsideEditToolbar = 33155,
        IdFirstOleVerb = 57872,
        IdLastOleVerb = 57887,
        IdRotateCharacters = 33101,
    };

protected:
    afx_msg void OnErase();
    afx_msg void OnUpdateErase(CCmdUI* pCmdUI);
    afx_msg void OnCopy();
    afx_msg void OnUpdateCopy(CCmdUI* pCmdUI);
    afx_msg void OnCut();
    afx_msg void OnPaste();
    afx_msg void OnUpdatePaste(CCmdUI* pCmdUI);
    afx_msg void OnPasteLink();
    afx_msg void OnUpdatePasteLink(CCmdUI* pCmdUI);
    afx_msg void OnPasteSpecial();
    afx_msg void OnSelectAll();
    afx_msg void OnUpdateSelectAll(CCmdUI* pCmdUI);
    afx_msg void OnUpdateCurrentSelection(CCmdUI* pCmdUI);
    afx_msg void OnEditGroup();
    afx_msg void OnOpenOleObject();
    afx_msg void OnOleVerb(UINT id);
    afx_msg void OnOutsideEdit();
    afx_msg void OnUpdateOutsideEdit(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    bool CanErase() const;
};
