/*
 * Loads the update settings from CMisc when the page is set up and writes them back on OK, outside
 * OptionsManager's SetupPages and ApplyChanges.
 */
#include "dialogs/options/OptionsAutoUpdatePg.h"

#include "model/settings/Misc.h"
#include "model/units/Measure.h"
#include "Vectrine/OptionsRes.h"

BEGIN_MESSAGE_MAP(COptionsAutoUpdatePg, OptionsManagerPage)
    ON_BN_CLICKED(IDC_UPDATE_ENABLED, &COptionsAutoUpdatePg::OnEnabledClicked)
END_MESSAGE_MAP()

COptionsAutoUpdatePg::COptionsAutoUpdatePg(CVectrineDoc* pDoc, OptionsManager* pManager)
    : OptionsManagerPage(IDD_OPTIONS_AUTO_UPDATE, pDoc, pManager)
{
}

BOOL COptionsAutoUpdatePg::OnInitDialog()
{
    // Both values are set before the base call, so that an exchange started from there shows them
    // rather than the defaults.
    m_bEnabled = CMisc::Instance()->IsAutoUpdateEnabled();
    m_nDays = CMisc::Instance()->GetAutoUpdateInterval();
    const BOOL result = OptionsManagerPage::OnInitDialog();
    GetDlgItem(IDC_UPDATE_DAYS)->EnableWindow(m_bEnabled);
    return result;
}

void COptionsAutoUpdatePg::DoDataExchange(CDataExchange* pDX)
{
    OptionsManagerPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_UPDATE_ENABLED, m_bEnabled);
    m_days.DDX_Int(pDX, IDC_UPDATE_DAYS, m_nDays, kUnitPlainInteger);
    m_days.DDV_MinMax(pDX, m_nDays, 1, 365);
}

void COptionsAutoUpdatePg::OnEnabledClicked()
{
    m_bEnabled = IsDlgButtonChecked(IDC_UPDATE_ENABLED);
    GetDlgItem(IDC_UPDATE_DAYS)->EnableWindow(m_bEnabled);
}

void COptionsAutoUpdatePg::OnOK()
{
    // Input the exchange refuses leaves CMisc untouched.
    if (!UpdateData(TRUE))
        return;
    CMisc::Instance()->SetAutoUpdateEnabled(m_bEnabled);
    CMisc::Instance()->SetAutoUpdateInterval(m_nDays);
    // Calls QUIPageDlg directly, since OptionsManagerPage::OnOK would only read the controls a
    // second time.
    QUIPageDlg::OnOK();
}
