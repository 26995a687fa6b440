/*
 * Offers resolution lines prepared by the caller in a list box, and four colour choices as radio
 * buttons. Both results are positions: m_nResolution is the line's index, and m_nColours is the
 * button's index plus one.
 */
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
    // The list is talked to by messages: the window the dialog hands out is
    // a plain window object, not a list box.
    if (GetDlgItem(IDC_PHOTOCD_RESOLUTION) == nullptr)
        return;
    for (const CString& line : m_resolutions)
        SendDlgItemMessage(IDC_PHOTOCD_RESOLUTION, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(line)));
    SendDlgItemMessage(IDC_PHOTOCD_RESOLUTION, LB_SETCURSEL,
                       std::clamp(m_nResolution, 0, std::max(0, int(m_resolutions.size()) - 1)), 0);
}

void CPhotoCDOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate)
        m_nColourButton = std::clamp(m_nColours, 1, 4) - 1;
    DDX_Radio(pDX, IDC_PHOTOCD_TRUE_COLOUR, m_nColourButton);
    if (pDX->m_bSaveAndValidate) {
        // No checked button reads as -1 and becomes choice 1; button 3 becomes choice 4.
        m_nColours = std::clamp(m_nColourButton, 0, 3) + 1;
        const int chosen = GetDlgItem(IDC_PHOTOCD_RESOLUTION) != nullptr
                               ? static_cast<int>(SendDlgItemMessage(IDC_PHOTOCD_RESOLUTION, LB_GETCURSEL, 0, 0))
                               : LB_ERR;
        // Without a selection the earlier index is kept.
        if (chosen != LB_ERR)
            m_nResolution = chosen;
    }
}
