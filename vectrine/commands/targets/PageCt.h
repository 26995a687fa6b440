// CPageCt: the command target of the page commands: the Page Manager with
// all its tabs (from the menu and the page counter), with its Insert tab
// alone, and the next page, which offers to insert pages past the last; it
// keeps the status bar's page counter current.
#pragma once

#include "commands/targets/BaseCt.h"

namespace QuarnUiGdi {
class CDocModel;
}

class CPageCt : public CBaseCt
{
    DECLARE_DYNAMIC(CPageCt)
public:
    CPageCt() = default;

    // Runs the Page Manager on the view with the tab mask.
    void RunPageManager(int mode);
    // The page counter's text for a spread: its page numbers (one, or the
    // first and last of facing pages) "of" the document's page count.
    static CString GetNameForSpread(const QuarnUiGdi::CDocModel& model, int spreadId);

protected:
    afx_msg void OnPageManager();
    afx_msg void OnInsertPages();
    afx_msg void OnUpdateInsertPages(CCmdUI* pCmdUI);
    afx_msg void OnNextPage();
    afx_msg void OnUpdateNextPage(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePageCounter(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    bool IsOnLastSpread() const;
    bool CanAddPages() const;
};
