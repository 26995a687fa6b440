/*
 * Shows a name for editing and, on OK, stores the text in m_name for GetName; after a cancel
 * m_name is still the name passed in.
 */
#include "studio/panes/PortfolioDesignDlg.h"

#include "Vectrine/StudioCollectionsRes.h"

#include <Common/ResString.h>

PortfolioDesignDlg::PortfolioDesignDlg(const CString& name, bool renameMode, CWnd* pParent)
    : CAnsweredDialog(IDD_PORTFOLIO_NAME, pParent), m_name(name), m_renameMode(renameMode)
{
}

void PortfolioDesignDlg::OnControlsReady()
{
    SetWindowText(QCResString(m_renameMode ? IDS_RENAME_DESIGN : IDS_ADD_DESIGN));
    SetDlgItemText(IDC_PORTFOLIO_NAME_LABEL, QCResString(IDS_DESIGN_NAME));
    SetDlgItemText(IDC_PORTFOLIO_NAME, m_name);
    if (CWnd* pEdit = GetDlgItem(IDC_PORTFOLIO_NAME)) {
        pEdit->SendMessage(EM_SETSEL, 0, -1);
        pEdit->SetFocus();
    }
}

void PortfolioDesignDlg::OnOK()
{
    // The text is read before the dialog ends, while the edit control still exists.
    GetDlgItemText(IDC_PORTFOLIO_NAME, m_name);
    EndDialog(IDOK);
}
