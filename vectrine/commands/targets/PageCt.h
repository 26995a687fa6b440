// CPageCt: the command target of the page commands: the Page Manager with
// all its tabs (from the menu and the page counter), with its Insert tab
// alone, and the next page, which offers to insert pages past the last.
#pragma once

#include "commands/targets/BaseCt.h"

class CPageCt : public CBaseCt
{
    DECLARE_DYNAMIC(CPageCt)
public:
    CPageCt() = default;

    // Runs the Page Manager on the view with the tab mask.
    void RunPageManager(int mode);

protected:
    afx_msg void OnPageManager();
    afx_msg void OnInsertPages();
    afx_msg void OnUpdateInsertPages(CCmdUI* pCmdUI);
    afx_msg void OnNextPage();
    afx_msg void OnUpdateNextPage(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    bool IsOnLastSpread() const;
    bool CanAddPages() const;
};
