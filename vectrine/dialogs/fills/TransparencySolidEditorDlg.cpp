#include "dialogs/fills/TransparencySolidEditorDlg.h"

#include "dialogs/fills/TranspDlgHelper.h"

#include "Vectrine/FillsRes.h"

#include <QuarnGDI/transparency/TransparencyFlat.h>

CTransparencySolidEditorDlg::CTransparencySolidEditorDlg(const QuarnGDI::CTransparencyFlat& transparency, CWnd* pParent)
    : CAnsweredDialog(IDD_SOLID_TRANSP, pParent),
      m_pTransparency(static_cast<QuarnGDI::CTransparencyFlat*>(transparency.Clone()))
{
}

CTransparencySolidEditorDlg::~CTransparencySolidEditorDlg() = default;

void CTransparencySolidEditorDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    int percent = LevelToPercent(m_pTransparency->GetLevel());
    DDX_Text(pDX, IDC_SOLID_TRANSP_OPACITY, percent);
    DDV_MinMaxInt(pDX, percent, 0, 100);
    if (pDX->m_bSaveAndValidate)
        m_pTransparency->SetLevel(PercentToLevel(percent));
}
