/*
 * Moves the palette name between its edit control and m_name through MFC's dialog data exchange.
 */
#include "studio/colour/PaletteNameDlg.h"

#include "Vectrine/StudioCollectionsRes.h"

CPaletteNameDlg::CPaletteNameDlg(CWnd* pParent) : CAnsweredDialog(IDD_PALETTE_NAME, pParent) {}

void CPaletteNameDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PALETTE_NAME, m_name);
}
