/*
 * Exchanges two independent check boxes with their flags; both may be cleared, as nothing here
 * refuses that.
 */
#include "dialogs/transform/SizeDlg.h"

#include "Vectrine/CommandsRes.h"

CSizeDlg::CSizeDlg(CWnd* pParent) : CAnsweredDialog(IDD_SIZE_ITEMS, pParent) {}

void CSizeDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SIZE_HORIZONTAL, m_bHorizontal);
    DDX_Check(pDX, IDC_SIZE_VERTICAL, m_bVertical);
}
