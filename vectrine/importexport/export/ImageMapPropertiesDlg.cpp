/*
 * Copies the link and text into the fields on opening and back on OK, so cancelling leaves both
 * members as they were.
 */
#include "importexport/export/ImageMapPropertiesDlg.h"

#include "Vectrine/ExportRes.h"

CImageMapPropertiesDlg::CImageMapPropertiesDlg(CWnd* pParent) : CDialog(IDD_HOTSPOT_PROPERTIES, pParent) {}

BOOL CImageMapPropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_WEB_URL, m_link);
    SetDlgItemText(IDC_WEB_TEXT, m_text);
    return TRUE;
}

void CImageMapPropertiesDlg::OnOK()
{
    GetDlgItemText(IDC_WEB_URL, m_link);
    GetDlgItemText(IDC_WEB_TEXT, m_text);
    CDialog::OnOK();
}
