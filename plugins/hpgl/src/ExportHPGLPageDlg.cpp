/*
 * Runs the page on which the user sets plotter units, curve resolution, origin and page number.
 * The resolution is held as a whole number of steps, m_value, whose size depends on the chosen
 * unit. Typing, spinning and changing the unit each alter m_value and then call RefreshResolution,
 * which derives both the field's text and the inches in the settings from it. The other fields are
 * exchanged with the shared settings, the origin by way of m_originChoice.
 */
#include <QuarnHPGL/ExportHPGLPageDlg.h>
#include <QuarnHPGL/HPGLText.h>

#include "QuarnHPGLImportExportRes.h"

#include <algorithm>
#include <cmath>

namespace QuarnHPGL {

namespace {

constexpr double kMillimetresPerInch = 25.4;

int Round(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

BEGIN_MESSAGE_MAP(CExportHPGLPageDlg, CPropertyPage)
    ON_EN_KILLFOCUS(IDC_HPGL_UNITS, &CExportHPGLPageDlg::OnUnitsKillFocus)
    ON_EN_KILLFOCUS(IDC_HPGL_RESOLUTION, &CExportHPGLPageDlg::OnResolutionKillFocus)
    ON_NOTIFY(UDN_DELTAPOS, IDC_HPGL_RESOLUTION_SPIN, &CExportHPGLPageDlg::OnResolutionSpin)
    ON_CBN_SELCHANGE(IDC_HPGL_RESOLUTION_UNIT, &CExportHPGLPageDlg::OnResolutionUnitChange)
    ON_BN_CLICKED(IDC_HPGL_CENTRE, &CExportHPGLPageDlg::OnOriginClicked)
    ON_BN_CLICKED(IDC_HPGL_BOTTOM_LEFT, &CExportHPGLPageDlg::OnOriginClicked)
END_MESSAGE_MAP()

CExportHPGLPageDlg::CExportHPGLPageDlg(CPropertySheet*, CHPGLSettings* pSettings)
    : CPropertyPage(IDD_HPGL_PAGE), m_pSettings(pSettings)
{
    // A property page is created only when first opened, so these defaults hold for an export
    // confirmed without a visit to this page.
    m_pSettings->curveResolution = 0.016f;
    m_pSettings->origin = OriginBottomLeft;
}

void CExportHPGLPageDlg::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_HPGL_UNITS, m_pSettings->plotterUnits);
    DDX_Text(pDX, IDC_HPGL_RESOLUTION, m_resolutionText);
    DDX_CBIndex(pDX, IDC_HPGL_RESOLUTION_UNIT, m_unit);
    DDX_Radio(pDX, IDC_HPGL_CENTRE, m_originChoice);
    DDX_CBIndex(pDX, IDC_HPGL_PAGE_LIST, m_pSettings->page);
}

BOOL CExportHPGLPageDlg::OnInitDialog()
{
    // The unit list is filled before the base's exchange selects in it.
    auto* pUnits = static_cast<CComboBox*>(GetDlgItem(IDC_HPGL_RESOLUTION_UNIT));
    if (pUnits != nullptr && pUnits->GetCount() == 0)
        for (LPCTSTR name : { L"inches", L"centimetres", L"millimetres" })
            pUnits->AddString(name);
    CPropertyPage::OnInitDialog();
    auto* pUnitsSpin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_HPGL_UNITS_SPIN));
    if (pUnitsSpin != nullptr)
        pUnitsSpin->SetRange32(kMinPlotterUnits, kMaxPlotterUnits);
    auto* pResolutionSpin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_HPGL_RESOLUTION_SPIN));
    if (pResolutionSpin != nullptr)
        pResolutionSpin->SetRange32(0, 1);
    auto* pPages = static_cast<CComboBox*>(GetDlgItem(IDC_HPGL_PAGE_LIST));
    if (pPages != nullptr) {
        pPages->ResetContent();
        for (int i = 1; i <= m_pSettings->pageCount; ++i) {
            CString number;
            number.Format(L"%d", i);
            pPages->AddString(number);
        }
        pPages->EnableWindow(m_pSettings->pageCount > 1);
        // The base's exchange ran before the numbers were in the list, so the page is selected
        // again.
        pPages->SetCurSel(m_pSettings->page);
    }
    return TRUE;
}

// One step is 0.001 inch, 0.01 cm or 0.1 mm: 16 steps in inches give "0.016"; 4 steps in
// millimetres give "0.4", stored as 0.4 / 25.4 = 0.0157 inches.
void CExportHPGLPageDlg::RefreshResolution()
{
    switch (m_unit) {
    case UnitInches:
        m_resolutionText = FormatFixed(m_value * 0.001, 3);
        m_pSettings->curveResolution = static_cast<float>(m_value * 0.001);
        break;
    case UnitMillimetres:
        m_resolutionText = FormatFixed(m_value * 0.1, 1);
        m_pSettings->curveResolution = static_cast<float>(m_value * 0.1 / kMillimetresPerInch);
        break;
    default:
        m_resolutionText = FormatFixed(m_value * 0.01, 2);
        m_pSettings->curveResolution = static_cast<float>(m_value * 0.01 * 10.0 / kMillimetresPerInch);
        break;
    }
    UpdateData(FALSE);
}

void CExportHPGLPageDlg::OnUnitsKillFocus()
{
    UpdateData(TRUE);
    // The unsigned comparison sends a negative entry to the upper limit: 5 becomes 10, -5 becomes
    // 10000.
    const unsigned units = static_cast<unsigned>(m_pSettings->plotterUnits);
    if (units < static_cast<unsigned>(kMinPlotterUnits))
        m_pSettings->plotterUnits = kMinPlotterUnits;
    else if (units > static_cast<unsigned>(kMaxPlotterUnits))
        m_pSettings->plotterUnits = kMaxPlotterUnits;
    UpdateData(FALSE);
}

void CExportHPGLPageDlg::OnResolutionKillFocus()
{
    UpdateData(TRUE);
    const double steps = m_unit == UnitInches ? 1000.0 : m_unit == UnitCentimetres ? 100.0 : 10.0;
    const double value = std::nearbyint(ReadLeadingNumber(m_resolutionText) * steps);
    // The range is checked before the cast, so a huge number cannot overflow the int.
    m_value = value < 0 ? 0 : value > m_maximum ? m_maximum : static_cast<int>(value);
    RefreshResolution();
}

void CExportHPGLPageDlg::OnResolutionSpin(NMHDR* pNotify, LRESULT* pResult)
{
    const auto* pUpDown = reinterpret_cast<const NMUPDOWN*>(pNotify);
    m_value = std::clamp(m_value + pUpDown->iDelta, 0, m_maximum);
    RefreshResolution();
    *pResult = 0;
}

void CExportHPGLPageDlg::OnResolutionUnitChange()
{
    // The old unit has to be noted before UpdateData overwrites m_unit. Centimetres and
    // millimetres share a step of 0.1 mm, so only a change to or from inches converts: 16 steps
    // become 4.064, rounded to 4, and 4 steps turn back into 15.7, rounded to 16.
    const bool wasInches = m_unit == UnitInches;
    UpdateData(TRUE);
    const bool isInches = m_unit == UnitInches;
    if (wasInches && !isInches)
        m_value = Round(m_value * 0.001 * kMillimetresPerInch * 10.0);
    else if (!wasInches && isInches)
        m_value = Round(m_value * 0.1 / kMillimetresPerInch * 1000.0);
    // Both limits are one inch, in thousandths of an inch or tenths of a millimetre.
    m_maximum = isInches ? 1000 : 254;
    RefreshResolution();
}

void CExportHPGLPageDlg::OnOriginClicked()
{
    UpdateData(TRUE);
    m_pSettings->origin = m_originChoice;
}

} // namespace QuarnHPGL
