/*
 * Asks for a number of steps, starting from the stored preference and writing it back only when
 * the entry passes the check on OK.
 */
#include "dialogs/objects/BlendStepsDlg.h"

#include "Vectrine/ShapeEditRes.h"
#include "model/settings/Preferences.h"
#include "model/units/Measure.h"

CBlendStepsDlg::CBlendStepsDlg(CWnd* pParent) : CAnsweredDialog(IDD_BLEND_STEPS, pParent) {}

BOOL CBlendStepsDlg::OnInitDialog()
{
    const int steps = CPreferences::Tools().GetBlendSteps();
    // A stored count outside 1 to 100, such as 0 or 250, gives way to 10.
    m_nSteps = steps >= 1 && steps <= 100 ? steps : 10;
    return CAnsweredDialog::OnInitDialog();
}

void CBlendStepsDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    m_stepsEdit.DDX_Int(pDX, IDC_BLEND_STEPS, m_nSteps, kUnitPlainInteger);
    m_stepsEdit.DDV_MinMax(pDX, m_nSteps, 1, 100);
}

void CBlendStepsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CPreferences::Tools().SetBlendSteps(m_nSteps);
    EndDialog(IDOK);
}
