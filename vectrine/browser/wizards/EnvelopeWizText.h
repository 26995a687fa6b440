// The envelope wizard's page for the text of a new enveloped text.
#pragma once

#include "browser/wizards/WizardPage.h"

class CEnvelopeWizardInfo;

class CEnvelopeWizText : public CWizardPage
{
public:
    explicit CEnvelopeWizText(CEnvelopeWizardInfo* pInfo);

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEnvelopeWizardInfo* m_pInfo;
    CString m_text;
};
