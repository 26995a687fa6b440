// COptionsAutoUpdatePg: the Options dialog's Auto Update page: whether and
// how often (1 to 365 days) the program looks for an update. It reads and
// stores its values itself.
#pragma once

#include "dialogs/controls/EditUnit.h"
#include "dialogs/options/OptionsManagerPage.h"

class COptionsAutoUpdatePg : public OptionsManagerPage
{
public:
    COptionsAutoUpdatePg(CVectrineDoc* pDoc, OptionsManager* pManager);

    BOOL m_bEnabled { TRUE };
    int m_nDays { 30 };

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnEnabledClicked();
    DECLARE_MESSAGE_MAP()

private:
    CEditUnit m_days;
};
