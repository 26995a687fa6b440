/*
 * Exchanges the grid's columns, rows and spacings with the edit fields and holds each to its
 * range.
 */
#include "dialogs/transform/ReplicateDlg.h"

#include "Vectrine/CommandsRes.h"
#include "model/units/Measure.h"

CReplicateDlg::CReplicateDlg(CWnd* pParent) : CAnsweredDialog(IDD_REPLICATE, pParent) {}

void CReplicateDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    m_columnsEdit.DDX_Int(pDX, IDC_REPLICATE_COLUMNS, m_nColumns, kUnitPlainInteger);
    m_columnsEdit.DDV_MinMax(pDX, m_nColumns, 1, 100);
    m_rowsEdit.DDX_Int(pDX, IDC_REPLICATE_ROWS, m_nRows, kUnitPlainInteger);
    m_rowsEdit.DDV_MinMax(pDX, m_nRows, 1, 100);
    m_spaceXEdit.DDX_Int(pDX, IDC_REPLICATE_SPACE_X, m_nSpaceX, kUnitHorizontal);
    // Negative spacing is accepted. The limit of 1656000 for 23 inches means 72000 document units
    // to the inch.
    m_spaceXEdit.DDV_MinMax(pDX, m_nSpaceX, -kMaxSpacing, kMaxSpacing);
    m_spaceYEdit.DDX_Int(pDX, IDC_REPLICATE_SPACE_Y, m_nSpaceY, kUnitVertical);
    m_spaceYEdit.DDV_MinMax(pDX, m_nSpaceY, -kMaxSpacing, kMaxSpacing);
}
