// CManagerCt: the document-wide managers of a drawing view: the colour
// manager (from its command and from the colour panes) and colour
// management, and the font substitutions of the document's text. The scheme
// manager is not offered.
#pragma once

#include "commands/targets/BaseCt.h"

class CManagerCt : public CBaseCt
{
    DECLARE_DYNAMIC(CManagerCt)
public:
    CManagerCt() = default;

protected:
    afx_msg void OnColourManager();
    afx_msg void OnColourManagerNotify(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnUpdateSchemeManager(CCmdUI* pCmdUI);
    afx_msg void OnColourManagement();
    afx_msg void OnFontSubstitutions();
    DECLARE_MESSAGE_MAP()
};
