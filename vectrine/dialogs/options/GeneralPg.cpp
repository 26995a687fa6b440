/*
 * Edits autosave, undo depth, curve cleaning and the OLE resolution. The resolution bypasses
 * DoDataExchange: it is read from the preferences in OnInitDialog and written in OnOK, while the
 * others pass through members.
 */
#include "dialogs/options/GeneralPg.h"

#include "model/settings/Preferences.h"
#include "model/units/Measure.h"
#include "Vectrine/OptionsRes.h"

BEGIN_MESSAGE_MAP(CGeneralPg, OptionsManagerPage)
    ON_BN_CLICKED(IDC_GENERAL_AUTOSAVE, &CGeneralPg::OnAutosaveClicked)
END_MESSAGE_MAP()

CGeneralPg::CGeneralPg(CVectrineDoc* pDoc, OptionsManager* pManager)
    : OptionsManagerPage(IDD_OPTIONS_GENERAL, pDoc, pManager)
{
}

BOOL CGeneralPg::OnInitDialog()
{
    m_resolution.SubclassDlgItem(IDC_GENERAL_RESOLUTION, this);
    m_resolution.Fill({ 40, 75, 96, 150, 200, 300, 450, 600 });
    // A stored value that is not in the list, such as 120, shows as 96.
    if (!m_resolution.SelectDpi(CPreferences::Files().GetOleResolution()))
        m_resolution.SelectDpi(CDpiComboBox::kDefaultDpi);
    return OptionsManagerPage::OnInitDialog();
}

void CGeneralPg::DoDataExchange(CDataExchange* pDX)
{
    OptionsManagerPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_GENERAL_AUTOSAVE, m_bAutosave);
    m_minutes.DDX_Int(pDX, IDC_GENERAL_AUTOSAVE_MINUTES, m_nAutosaveMinutes, kUnitPlainInteger);
    m_minutes.DDV_MinMax(pDX, m_nAutosaveMinutes, 1, 600);
    m_undo.DDX_Int(pDX, IDC_GENERAL_UNDO, m_nUndoLevels, kUnitPlainInteger);
    m_undo.DDV_MinMax(pDX, m_nUndoLevels, 0, 10000);
    DDX_Check(pDX, IDC_GENERAL_CLEAN_CURVES, m_bCleanCurves);
    // EnableMinutes reads the check box itself, so it must follow the DDX_Check that sets it.
    if (!pDX->m_bSaveAndValidate)
        EnableMinutes();
}

void CGeneralPg::OnOK()
{
    OptionsManagerPage::OnOK();
    CPreferences::Files().SetOleResolution(m_resolution.GetDpi());
}

// The click changes only the box, not m_bAutosave, which is why EnableMinutes asks the control.
void CGeneralPg::OnAutosaveClicked() { EnableMinutes(); }

void CGeneralPg::EnableMinutes()
{
    GetDlgItem(IDC_GENERAL_AUTOSAVE_MINUTES)->EnableWindow(IsDlgButtonChecked(IDC_GENERAL_AUTOSAVE));
}
