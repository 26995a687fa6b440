// PortfolioDesignDlg: asks the name of a design of a portfolio category (or
// of a style) to add or rename. The name is kept inside the category, so
// any text is accepted.
#pragma once

#include "dialogs/AnsweredDialog.h"

class PortfolioDesignDlg : public CAnsweredDialog
{
public:
    PortfolioDesignDlg(const CString& name, bool renameMode, CWnd* pParent = nullptr);

    CString GetName() const { return m_name; }

protected:
    void OnControlsReady() override;
    void OnOK() override;

private:
    CString m_name;
    bool m_renameMode;
};
