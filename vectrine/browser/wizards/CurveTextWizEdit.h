// The curve text wizard's page for a selected curve text: apply a new
// curve, remove the curve, or make a new curve text. Removing needs no
// more pages, so choosing it offers Finish at once.
#pragma once

#include "browser/wizards/WizardPage.h"

class CCurveTextWizardInfo;

class CCurveTextWizEdit : public CWizardPage
{
public:
    enum { ChoiceApply = 0, ChoiceRemove = 1, ChoiceCreateNew = 2 };

    explicit CCurveTextWizEdit(CCurveTextWizardInfo* pInfo);

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnWizardFinish() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnChoiceClicked();
    DECLARE_MESSAGE_MAP()

private:
    void TakeChoice();
    void ShowButtonsForChoice();

    CCurveTextWizardInfo* m_pInfo;
    int m_choice { -1 };
};
