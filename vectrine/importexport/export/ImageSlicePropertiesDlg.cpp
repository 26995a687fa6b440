/*
 * Edits a slice's link, text and rollover states. The caller sets the members before the dialog
 * runs, OnInitDialog copies them to the controls, and OnOK reads them back. The down state governs
 * two others: without it, down with over and an initial state of down are cleared.
 */
#include "importexport/export/ImageSlicePropertiesDlg.h"

#include "Vectrine/ExportRes.h"

namespace {

// Shown in place of an empty link, and turned back into an empty one by OnOK if left untouched.
constexpr LPCTSTR kEmptyLink = L"http://";

} // namespace

BEGIN_MESSAGE_MAP(CImageSlicePropertiesDlg, CDialog)
    ON_BN_CLICKED(IDC_SLICE_DOWN, &CImageSlicePropertiesDlg::OnDown)
END_MESSAGE_MAP()

CImageSlicePropertiesDlg::CImageSlicePropertiesDlg(CWnd* pParent) : CDialog(IDD_IMAGE_SLICE_PROPERTIES, pParent) {}

// The normal bit is ignored here and always set by GetStates: a mask of 6 comes back as 7, and 0
// as 1.
void CImageSlicePropertiesDlg::SetStates(int mask)
{
    m_over = (mask & StateOver) != 0;
    m_down = (mask & StateDown) != 0;
    m_downOver = (mask & StateDownOver) != 0;
}

int CImageSlicePropertiesDlg::GetStates() const
{
    return StateNormal | (m_over ? StateOver : 0) | (m_down ? StateDown : 0) | (m_downOver ? StateDownOver : 0);
}

BOOL CImageSlicePropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_WEB_URL, m_link.IsEmpty() ? CString(kEmptyLink) : m_link);
    SetDlgItemText(IDC_WEB_TEXT, m_text);
    CheckDlgButton(IDC_SLICE_NORMAL, BST_CHECKED);
    CheckDlgButton(IDC_SLICE_OVER, m_over ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SLICE_DOWN, m_down ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SLICE_DOWN_OVER, m_downOver ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(IDC_SLICE_INITIAL_NORMAL, IDC_SLICE_INITIAL_DOWN,
                     m_initialState == 1 ? IDC_SLICE_INITIAL_DOWN : IDC_SLICE_INITIAL_NORMAL);
    // Must follow the ticks above, since it begins by reading the controls back into the members.
    UpdateEnabling();
    return TRUE;
}

void CImageSlicePropertiesDlg::TakeControls()
{
    m_over = IsDlgButtonChecked(IDC_SLICE_OVER) == BST_CHECKED;
    m_down = IsDlgButtonChecked(IDC_SLICE_DOWN) == BST_CHECKED;
    m_downOver = IsDlgButtonChecked(IDC_SLICE_DOWN_OVER) == BST_CHECKED;
    m_initialState = IsDlgButtonChecked(IDC_SLICE_INITIAL_DOWN) == BST_CHECKED ? 1 : 0;
}

void CImageSlicePropertiesDlg::UpdateEnabling()
{
    // A click has already changed the box but not m_down, so the members are refreshed before they
    // decide anything.
    TakeControls();
    GetDlgItem(IDC_SLICE_OVER)->EnableWindow(m_allowOver);
    GetDlgItem(IDC_SLICE_DOWN)->EnableWindow(m_allowDown);
    GetDlgItem(IDC_SLICE_DOWN_OVER)->EnableWindow(m_allowDownOver && m_down);
    GetDlgItem(IDC_SLICE_INITIAL_NORMAL)->EnableWindow(m_down);
    GetDlgItem(IDC_SLICE_INITIAL_DOWN)->EnableWindow(m_down);
    if (!m_down) {
        // Members and controls are reset together; otherwise the next TakeControls would bring the
        // old ticks back.
        m_downOver = false;
        m_initialState = 0;
        CheckDlgButton(IDC_SLICE_DOWN_OVER, BST_UNCHECKED);
        CheckRadioButton(IDC_SLICE_INITIAL_NORMAL, IDC_SLICE_INITIAL_DOWN, IDC_SLICE_INITIAL_NORMAL);
    }
    CheckDlgButton(IDC_SLICE_NORMAL, BST_CHECKED);
}

void CImageSlicePropertiesDlg::OnDown() { UpdateEnabling(); }

void CImageSlicePropertiesDlg::OnOK()
{
    TakeControls();
    GetDlgItemText(IDC_WEB_URL, m_link);
    GetDlgItemText(IDC_WEB_TEXT, m_text);
    if (m_link == kEmptyLink)
        m_link.Empty();
    CDialog::OnOK();
}
