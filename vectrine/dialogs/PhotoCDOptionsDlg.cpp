#include "dialogs/PhotoCDOptionsDlg.h"

#include "Vectrine/PictureFiltersRes.h"

#include <afxwin.h>

#include <algorithm>

CPhotoCDOptionsDlg::CPhotoCDOptionsDlg(std::vector<CString> resolutions, CWnd* pParent)
    : CAnsweredDialog(IDD_PHOTOCD_OPTIONS, pParent), m_resolutions(std::move(resolutions))
{
}

void CPhotoCDOptionsDlg::OnControlsReady()
{
    CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_PHOTOCD_RESOLUTION));
    if (!list)
        return;
    for (const CString& line : m_resolutions)
        list->AddString(line);
    list->SetCurSel(std::clamp(m_nResolution, 0, std::max(0, int(m_resolutions.size()) - 1)));
}

void CPhotoCDOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate)
        m_nColourButton = std::clamp(m_nColours, 1, 4) - 1;
    DDX_Radio(pDX, IDC_PHOTOCD_TRUE_COLOUR, m_nColourButton);
    if (pDX->m_bSaveAndValidate) {
        m_nColours = std::clamp(m_nColourButton, 0, 3) + 1;
        const CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_PHOTOCD_RESOLUTION));
        const int chosen = list ? list->GetCurSel() : LB_ERR;
        if (chosen != LB_ERR)
            m_nResolution = chosen;
    }
}
