// CViewCt: the view's own commands: how spreads are laid out.
#pragma once

#include "commands/BaseCt.h"

class CViewCt : public CBaseCt
{
    DECLARE_DYNAMIC(CViewCt)
public:
    CViewCt() = default;

protected:
    afx_msg void OnSinglePageView();
    afx_msg void OnUpdateSinglePageView(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};
