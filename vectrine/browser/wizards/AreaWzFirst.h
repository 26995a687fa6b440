// The area wizard's optional first page: its side picture, and Next to the
// wizard's start page.
#pragma once

#include "browser/wizards/DataWizard.h"

class CAreaWzFirst : public CDataWzPage
{
    DECLARE_DYNAMIC(CAreaWzFirst)
public:
    CAreaWzFirst();

    // The template comes from the wizard's owner.
    void SetTemplate(int templateId);

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    CString m_fileName;

protected:
    afx_msg void OnListDoubleClick();
    DECLARE_MESSAGE_MAP()
};
