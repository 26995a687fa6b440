// The envelope wizard's first page (unless an envelope is selected): an
// envelope for the current selection or for some new text.
#pragma once

#include "browser/wizards/WizardPage.h"

class CEnvelopeWizardInfo;

class CEnvelopeWizFirst : public CWizardPage
{
public:
    enum { ChoiceSelection = 0, ChoiceNewText = 1 };

    explicit CEnvelopeWizFirst(CEnvelopeWizardInfo* pInfo);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEnvelopeWizardInfo* m_pInfo;
    int m_choice { -1 };
};
