#include "dialogs/transform/ReplicateDlg.h"

#include "Vectrine/CommandsRes.h"

CReplicateDlg::CReplicateDlg(CWnd* pParent) : CAnsweredDialog(IDD_REPLICATE, pParent) {}

void CReplicateDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_REPLICATE_COLUMNS, m_nColumns);
    DDV_MinMaxInt(pDX, m_nColumns, 1, 1000);
    DDX_Text(pDX, IDC_REPLICATE_ROWS, m_nRows);
    DDV_MinMaxInt(pDX, m_nRows, 1, 1000);
    DDX_Text(pDX, IDC_REPLICATE_SPACE_X, m_nSpaceX);
    DDX_Text(pDX, IDC_REPLICATE_SPACE_Y, m_nSpaceY);
}
