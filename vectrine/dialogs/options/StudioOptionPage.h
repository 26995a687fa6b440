// CStudioOptionPage: the Options dialog's Studio page: whether the studio's
// tabs take their best sizes, and the order in which its panes give way
// when the studio runs out of room (the top of the list collapses first).
// It reads and stores the studio's settings itself.
#pragma once

#include "dialogs/options/OptionsManagerPage.h"

class CStudioOptionPage : public OptionsManagerPage
{
public:
    CStudioOptionPage(CVectrineDoc* pDoc, OptionsManager* pManager);

    BOOL m_bAutoOptimise { TRUE };

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    afx_msg void OnSelChange();
    DECLARE_MESSAGE_MAP()

private:
    CListBox& List();
    void Move(int by);
    void UpdateButtons();
};
