/*
 * Exchanges one edit control with m_strText; the length check comes right after its DDX call, the
 * order MFC needs.
 */
#include "dialogs/document/EditDatabaseDlg.h"

#include "Vectrine/DatabaseRes.h"

namespace {

constexpr int kMaxText = 32000;

} // namespace

CEditDatabaseDialog::CEditDatabaseDialog(CWnd* pParent) : CAnsweredDialog(IDD_EDIT_DATABASE, pParent) {}

void CEditDatabaseDialog::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EDIT_DATABASE_TEXT, m_strText);
    DDV_MaxChars(pDX, m_strText, kMaxText);
}
