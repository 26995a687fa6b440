// CPageCt: the command target of the page commands: the Page Manager with
// all its tabs (from the menu and the page counter), with its Insert tab
// alone, the first, previous, next and last page (next offers to insert
// pages past the last), page setup, the paper's orientation and size and
// the page hint; it keeps the status bar's page counter current.
#pragma once

#include "commands/targets/BaseCt.h"

#include <Common/Unit.h>

class QCPaperSize;
namespace QuarnUiGdi {
class CDocModel;
class CDocPrintInfo;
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

    // Makes the model (and, from Page Setup, the print settings) the
    // document's page layout as one structural change, after which nothing
    // before it can be undone. A layout equal to the document's changes
    // nothing and keeps the history. False then.
    bool ChangePageLayout(const QuarnUiGdi::CDocModel& model, const QuarnUiGdi::CDocPrintInfo* pInfo = nullptr);
    // The common library's unit of one of the program's length units
    // (millimetres for one it does not know).
    static QCUnit::UnitId DisplayUnit(int unit);
    // The paper chosen in the paper-size box, turned as the sheet is now.
    bool ChoosePaper(const QCPaperSize& paper);
    // The paper-size box's text for a sheet of no listed paper: the custom
    // name with the width and height in the unit, asked three decimals finer
    // than the unit shows them (measurements show two at most).
    static CString CustomPaperText(const CSize& sheet, int unit);

protected:
    afx_msg void OnPageManager();
    afx_msg void OnInsertPages();
    afx_msg void OnUpdateInsertPages(CCmdUI* pCmdUI);
    afx_msg void OnNextPage();
    afx_msg void OnUpdateNextPage(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePageCounter(CCmdUI* pCmdUI);
    afx_msg void OnFirstPage();
    afx_msg void OnPreviousPage();
    afx_msg void OnUpdateFirstPage(CCmdUI* pCmdUI);
    afx_msg void OnLastPage();
    afx_msg void OnUpdateLastPage(CCmdUI* pCmdUI);
    afx_msg void OnOrientation(UINT nID);
    afx_msg void OnUpdateOrientation(CCmdUI* pCmdUI);
    afx_msg void OnPageHint();
    afx_msg void OnPageSetup();
    afx_msg void OnUpdatePageSetup(CCmdUI* pCmdUI);
    afx_msg void OnPaperChosen();
    afx_msg void OnUpdatePaperSize(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void DrawingPageSetup();
    bool IsOnLastSpread() const;
    bool CanAddPages() const;
};
