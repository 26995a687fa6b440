/*
 * Exchanges one edit control with m_strLabel; DDV_MaxChars limits typing when the dialog loads and
 * checks the length on saving.
 */
#include "dialogs/document/EditLabelDlg.h"

#include "Vectrine/DatabaseRes.h"

namespace {

constexpr int kMaxLabel = 128;

} // namespace

CEditLabelDialog::CEditLabelDialog(CWnd* pParent) : CAnsweredDialog(IDD_EDIT_LABEL, pParent) {}

void CEditLabelDialog::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EDIT_LABEL_TEXT, m_strLabel);
    DDV_MaxChars(pDX, m_strLabel, kMaxLabel);
}
