/*
 * Edits one angle in hundredths of a degree; the limit of 35999 keeps out a full turn of 36000.
 */
#include "dialogs/transform/RotationDlg.h"

#include "Vectrine/CommandsRes.h"
#include "model/units/Measure.h"

CRotationDlg::CRotationDlg(CWnd* pParent) : CAnsweredDialog(IDD_ROTATION, pParent) {}

void CRotationDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    m_angleEdit.DDX_UShort(pDX, IDC_ROTATION_ANGLE, m_nAngle, kUnitDegrees);
    m_angleEdit.DDV_MinMax(pDX, m_nAngle, 0, 35999);
}
