/*
 * Passes the template to the QUI page base and reads the controls before that base handles OK.
 */
#include "dialogs/options/OptionsManagerPage.h"

IMPLEMENT_DYNAMIC(OptionsManagerPage, QUIPageDlg)

OptionsManagerPage::OptionsManagerPage(UINT templateId, CVectrineDoc* pDoc, OptionsManager* pManager)
    : QUIPageDlg(templateId), m_pDoc(pDoc), m_pManager(pManager)
{
}

void OptionsManagerPage::OnOK()
{
    UpdateData(TRUE);
    QUIPageDlg::OnOK();
}
