/*
 * Loads the last contour choices from the tool preferences, lets the user change them and stores
 * them again on OK. The percentage edit is enabled only while the custom choice is checked.
 */
#include "dialogs/objects/CreateContourDlg.h"

#include "Vectrine/ShapeEditRes.h"
#include "model/settings/Preferences.h"

BEGIN_MESSAGE_MAP(CCreateContourDlg, CAnsweredDialog)
    ON_COMMAND_RANGE(IDC_CONTOUR_SMALL, IDC_CONTOUR_CUSTOM, &CCreateContourDlg::OnChoice)
END_MESSAGE_MAP()

CCreateContourDlg::CCreateContourDlg(CWnd* pParent) : CAnsweredDialog(IDD_CREATE_CONTOUR, pParent) {}

BOOL CCreateContourDlg::OnInitDialog()
{
    const CToolPrefs& tools = CPreferences::Tools();
    // Stored values out of range fall back to 0, so the radio groups and the edit start with valid
    // values.
    m_nChoice = tools.GetContourKind() >= 0 && tools.GetContourKind() <= 3 ? tools.GetContourKind() : 0;
    m_nSide = tools.GetContourValue1() == 1 ? 1 : 0;
    m_nCustom = tools.GetContourValue2() >= 0 && tools.GetContourValue2() <= 100 ? tools.GetContourValue2() : 0;
    return CAnsweredDialog::OnInitDialog();
}

void CCreateContourDlg::OnControlsReady() { EnableCustom(); }

void CCreateContourDlg::OnChoice(UINT) { EnableCustom(); }

void CCreateContourDlg::EnableCustom()
{
    if (CWnd* pEdit = GetDlgItem(IDC_CONTOUR_CUSTOM_PERCENT))
        pEdit->EnableWindow(IsDlgButtonChecked(IDC_CONTOUR_CUSTOM) == BST_CHECKED);
}

void CCreateContourDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    // The value is the checked button's position in its group, so the group's button order must
    // match the meanings of m_nChoice and m_nSide.
    DDX_Radio(pDX, IDC_CONTOUR_SMALL, m_nChoice);
    DDX_Radio(pDX, IDC_CONTOUR_OUTSIDE, m_nSide);
    DDX_Text(pDX, IDC_CONTOUR_CUSTOM_PERCENT, m_nCustom);
    DDV_MinMaxInt(pDX, m_nCustom, 0, 100);
}

void CCreateContourDlg::OnOK()
{
    // A failed check leaves the dialog open and the preferences unchanged.
    if (!UpdateData(TRUE))
        return;
    CToolPrefs& tools = CPreferences::Tools();
    tools.SetContourKind(m_nChoice);
    tools.SetContourValue1(m_nSide);
    tools.SetContourValue2(m_nCustom);
    EndDialog(IDOK);
}
