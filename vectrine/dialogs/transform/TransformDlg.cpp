/*
 * Edits a turn, a scale and the settings for copies, greying the latter while their box is clear.
 * Turn and scale pass through local variables and reach their fields only when the whole exchange
 * has succeeded.
 */
#include "dialogs/transform/TransformDlg.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/ObjectDialogsRes.h"
#include "model/units/Measure.h"

#include <Common/ResString.h>

#include <algorithm>
#include <climits>

BEGIN_MESSAGE_MAP(CTransformDlg, CAnsweredDialog)
    ON_BN_CLICKED(IDC_TRANSFORM_APPLY_TO_COPIES, &CTransformDlg::OnApplyToCopies)
END_MESSAGE_MAP()

CTransformDlg::CTransformDlg(CWnd* pParent) : CAnsweredDialog(IDD_TRANSFORM_WIZARD, pParent) {}

void CTransformDlg::OnControlsReady() { EnableCopies(); }

void CTransformDlg::OnApplyToCopies() { EnableCopies(); }

void CTransformDlg::EnableCopies()
{
    const BOOL on = IsDlgButtonChecked(IDC_TRANSFORM_APPLY_TO_COPIES) == BST_CHECKED;
    CWnd* pChild = GetDlgItem(IDC_TRANSFORM_COPIES_GROUP);
    // Walks the siblings in their dialog order, so a control placed between the group box and OK
    // is switched as well.
    for (; pChild != nullptr && pChild->GetDlgCtrlID() != IDOK; pChild = pChild->GetWindow(GW_HWNDNEXT))
        pChild->EnableWindow(on);
}

void CTransformDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    // Clamped before the cast, which would otherwise wrap: -1 would become 65535 instead of 0.
    unsigned short rotation = static_cast<unsigned short>(std::clamp(m_nRotation, 0, 35999));
    m_rotationEdit.DDX_UShort(pDX, IDC_TRANSFORM_ROTATION, rotation, kUnitDegrees);
    m_rotationEdit.DDV_MinMax(pDX, rotation, 0, 35999);
    float scale = static_cast<float>(m_dScale);
    m_scaleEdit.DDX_Float(pDX, IDC_TRANSFORM_SCALE, scale, kUnitFraction);
    m_scaleEdit.DDV_MinMax(pDX, scale, -2.0, 2.0);
    DDX_Check(pDX, IDC_TRANSFORM_APPLY_TO_COPIES, m_bApplyToCopies);
    m_copiesEdit.DDX_Int(pDX, IDC_TRANSFORM_COPIES, m_nCopies, kUnitPlainInteger);
    m_copiesEdit.DDV_Range(pDX, m_nCopies);
    m_xEdit.DDX_Int(pDX, IDC_TRANSFORM_X, m_nX, kUnitHorizontal);
    m_xEdit.DDV_MinMax(pDX, m_nX, -kMaxOffset, kMaxOffset);
    m_yEdit.DDX_Int(pDX, IDC_TRANSFORM_Y, m_nY, kUnitVertical);
    m_yEdit.DDV_MinMax(pDX, m_nY, -kMaxOffset, kMaxOffset);
    if (!pDX->m_bSaveAndValidate)
        return;
    // Zero lies within -2 to 2 and passes the range check, so it is refused separately. Fail
    // throws, which leaves m_nRotation and m_dScale unchanged.
    if (scale == 0.0f) {
        pDX->PrepareEditCtrl(IDC_TRANSFORM_SCALE);
        AfxMessageBox(QCResString(IDS_ZERO_SCALE), MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    m_nRotation = rotation;
    m_dScale = scale;
}
