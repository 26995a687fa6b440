// The envelope wizard's first page when an envelope is selected: apply a
// new envelope, remove it, or envelope some new text. Removing needs no more
// pages, so choosing it offers Finish at once.
#pragma once

#include "browser/wizards/WizardPage.h"

class CEnvelopeWizardInfo;

class CEnvelopeWizEdit : public CWizardPage
{
public:
    enum { ChoiceApply = 0, ChoiceRemove = 1, ChoiceCreateNew = 2 };

    explicit CEnvelopeWizEdit(CEnvelopeWizardInfo* pInfo);

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnWizardFinish() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnChoiceClicked();
    DECLARE_MESSAGE_MAP()

private:
    void ShowButtonsForChoice();

    CEnvelopeWizardInfo* m_pInfo;
    int m_choice { -1 };
};
