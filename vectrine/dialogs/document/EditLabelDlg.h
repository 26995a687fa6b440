// Object Label: the name of one object, 128 characters at most.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CEditLabelDialog : public CAnsweredDialog
{
public:
    explicit CEditLabelDialog(CWnd* pParent = nullptr);

    CString m_strLabel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
