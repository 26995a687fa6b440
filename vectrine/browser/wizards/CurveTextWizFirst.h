// The curve text wizard's first page: it reads the selection into the
// wizard's record when it is made, and leads on by what it found.
#pragma once

#include "browser/wizards/WizardPage.h"

class CCurveTextWizardInfo;

class CCurveTextWizFirst : public CWizardPage
{
public:
    explicit CCurveTextWizFirst(CCurveTextWizardInfo* pInfo);

    BOOL OnInitDialog() override;
    LRESULT OnWizardNext() override;

private:
    CCurveTextWizardInfo* m_pInfo;
};
