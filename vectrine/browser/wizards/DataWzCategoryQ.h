// The data wizard's category page: up to twelve sub-categories of the
// current category as radio buttons; the chosen one's description shows as
// the hint.
#pragma once

#include "browser/wizards/DataWizard.h"

class CDataWzCategoryQ : public CDataWzPage
{
    DECLARE_DYNAMIC(CDataWzCategoryQ)
public:
    enum { FirstButton = 5017, ButtonCount = 12 };

    CDataWzCategoryQ();

    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;

    const CStringArray& GetNames() const { return m_names; }

protected:
    void OnCategoryClicked();
    afx_msg void OnCategoryButton(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    CStringArray m_names;
    int m_selected { 0 };
};
