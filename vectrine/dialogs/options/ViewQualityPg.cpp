/*
 * Carries the view quality settings between the page's public members and its controls; the check
 * boxes go through the data exchange, while the resolution list is filled on opening and read on
 * OK.
 */
#include "dialogs/options/ViewQualityPg.h"

#include "Vectrine/OptionsRes.h"

CViewQualityPg::CViewQualityPg(CVectrineDoc* pDoc, OptionsManager* pManager)
    : OptionsManagerPage(IDD_OPTIONS_VIEW_QUALITY, pDoc, pManager)
{
}

BOOL CViewQualityPg::OnInitDialog()
{
    m_resolution.SubclassDlgItem(IDC_QUALITY_RESOLUTION, this);
    m_resolution.Fill({ 40, 50, 75, 96, 100, 120, 150, 200, 250, 300 });
    // When the stored resolution cannot be selected, the default is selected in its place.
    if (!m_resolution.SelectDpi(m_nResolution))
        m_resolution.SelectDpi(CDpiComboBox::kDefaultDpi);
    return OptionsManagerPage::OnInitDialog();
}

void CViewQualityPg::DoDataExchange(CDataExchange* pDX)
{
    OptionsManagerPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_QUALITY_FILTER_EFFECTS, m_bFilterEffects);
    DDX_Check(pDX, IDC_QUALITY_SMOOTHING, m_bSmoothing);
    DDX_Check(pDX, IDC_QUALITY_REAL_TIME, m_bRealTimeEditing);
}

void CViewQualityPg::OnOK()
{
    OptionsManagerPage::OnOK();
    m_nResolution = m_resolution.GetDpi();
}
