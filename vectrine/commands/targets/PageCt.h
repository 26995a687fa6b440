// CPageCt: the command target of the Page menu: inserting, removing and
// arranging pages and page setup. It is made for every view in its place of
// the registration order; its commands arrive with the work on that family.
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

    // The page counter's text for a spread: its page numbers (one, or the
    // first and last of facing pages) "of" the document's page count.
    static CString GetNameForSpread(const QuarnUiGdi::CDocModel& model, int spreadId);

protected:
    afx_msg void OnUpdatePageCounter(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
