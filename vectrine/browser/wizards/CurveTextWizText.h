// The curve text wizard's page for the text to put on the curve.
#pragma once

#include "browser/wizards/WizardPage.h"

class CCurveTextWizardInfo;

class CCurveTextWizText : public CWizardPage
{
public:
    explicit CCurveTextWizText(CCurveTextWizardInfo* pInfo);

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardBack() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CCurveTextWizardInfo* m_pInfo;
    CString m_text;
};
