#include "dialogs/transform/TransformDlg.h"

#include "Vectrine/CommandsRes.h"

#include <cmath>

CTransformDlg::CTransformDlg(CWnd* pParent) : CAnsweredDialog(IDD_TRANSFORM_WIZARD, pParent) {}

void CTransformDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    double percent = m_dScale * 100.0;
    double degrees = m_nRotation / 100.0;
    DDX_Text(pDX, IDC_TRANSFORM_SCALE, percent);
    DDX_Text(pDX, IDC_TRANSFORM_ROTATION, degrees);
    DDX_Text(pDX, IDC_TRANSFORM_X, m_nX);
    DDX_Text(pDX, IDC_TRANSFORM_Y, m_nY);
    DDX_Text(pDX, IDC_TRANSFORM_COPIES, m_nCopies);
    DDV_MinMaxInt(pDX, m_nCopies, 0, 1000);
    DDX_Check(pDX, IDC_TRANSFORM_APPLY_TO_COPIES, m_bApplyToCopies);
    if (pDX->m_bSaveAndValidate) {
        m_dScale = percent / 100.0;
        m_nRotation = static_cast<int>(std::lround(degrees * 100.0));
    }
}
