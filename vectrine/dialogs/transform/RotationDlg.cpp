#include "dialogs/transform/RotationDlg.h"

#include "Vectrine/CommandsRes.h"

#include <cmath>

CRotationDlg::CRotationDlg(CWnd* pParent) : CAnsweredDialog(IDD_ROTATION, pParent) {}

int CRotationDlg::GetAngle() const
{
    // Whole turns go before the conversion, so that any entry fits an int.
    return static_cast<int>(std::lround(std::fmod(m_degrees, 360.0) * 100.0));
}

void CRotationDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ROTATION_ANGLE, m_degrees);
}
