// CDatabaseCt: the wizards' database edited as text (File > Database), and
// the label (name) of the one selected object (Edit > Label), which undoes.
#pragma once

#include "commands/targets/BaseCt.h"

class CDatabaseCt : public CBaseCt
{
    DECLARE_DYNAMIC(CDatabaseCt)
public:
    CDatabaseCt() = default;

protected:
    afx_msg void OnDatabase();
    afx_msg void OnLabel();
    afx_msg void OnUpdateLabel(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
