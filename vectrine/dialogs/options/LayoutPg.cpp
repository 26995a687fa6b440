/*
 * Shows the page's four distances in whichever unit the combo holds and passes that unit on to the
 * dialog's shared drawing scale. m_nRulerUnitIndex is taken from that scale when the page is set
 * up or shown, and DisplayUnit turns it into the unit the edits use. Leaving the page writes the
 * unit back, so the pages shown next work with it.
 */
#include "dialogs/options/LayoutPg.h"

#include "dialogs/options/OptionsManager.h"
#include "model/units/Measure.h"
#include "Vectrine/OptionsRes.h"

BEGIN_MESSAGE_MAP(CLayoutPg, OptionsManagerPage)
    ON_CBN_SELCHANGE(IDC_LAYOUT_RULER_UNITS, &CLayoutPg::OnUnitChanged)
END_MESSAGE_MAP()

CLayoutPg::CLayoutPg(CVectrineDoc* pDoc, OptionsManager* pManager)
    : OptionsManagerPage(IDD_OPTIONS_LAYOUT, pDoc, pManager),
      m_distances { { &m_nudge, IDC_LAYOUT_NUDGE, &m_nNudge, 360000 },
                    { &m_bridgeRadius, IDC_LAYOUT_BRIDGE_RADIUS, &m_nBridgeRadius, 72000 },
                    { &m_bridgeGap, IDC_LAYOUT_BRIDGE_GAP, &m_nBridgeGap, 144000 },
                    { &m_standoff, IDC_LAYOUT_STANDOFF, &m_nStandoff, 72000 } }
{
}

int CLayoutPg::DisplayUnit() const
{
    const int unit = GetScaleUnit(m_nRulerUnitIndex);
    return unit >= 0 ? unit : kUnitInches;
}

BOOL CLayoutPg::OnInitDialog()
{
    CComboBox* pUnits = static_cast<CComboBox*>(GetDlgItem(IDC_LAYOUT_RULER_UNITS));
    for (int i = 0; i < GetScaleUnitCount(); ++i)
        pUnits->AddString(GetUnitName(GetScaleUnit(i)));
    // The combo is filled first, so that the index set here has an entry to select.
    TakeRulerUnit();
    return OptionsManagerPage::OnInitDialog();
}

void CLayoutPg::TakeRulerUnit()
{
    if (OptionsManager* pManager = GetManager()) {
        const int index = FindScaleUnit(pManager->GetDrawingScale().GetWorldUnit());
        if (index >= 0)
            m_nRulerUnitIndex = index;
    }
}

void CLayoutPg::DoDataExchange(CDataExchange* pDX)
{
    OptionsManagerPage::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_LAYOUT_RULER_UNITS, m_nRulerUnitIndex);
    // The combo index is exchanged before the distances because DisplayUnit reads it: on save, the
    // fields are then read in the unit the combo shows.
    for (const Distance& distance : m_distances) {
        distance.edit->DDX_Int(pDX, distance.id, *distance.value, DisplayUnit());
        distance.edit->DDV_MinMax(pDX, *distance.value, 0.0, distance.maximum);
    }
    DDX_Check(pDX, IDC_LAYOUT_SHOW_RULERS, m_bShowRulers);
    DDX_Check(pDX, IDC_LAYOUT_LOCK_RULERS, m_bLockRulers);
    DDX_Check(pDX, IDC_LAYOUT_SCROLLBARS, m_bScrollbars);
}

BOOL CLayoutPg::OnSetActive()
{
    TakeRulerUnit();
    static_cast<CComboBox*>(GetDlgItem(IDC_LAYOUT_RULER_UNITS))->SetCurSel(m_nRulerUnitIndex);
    ShowInUnit(m_nRulerUnitIndex);
    return OptionsManagerPage::OnSetActive();
}

BOOL CLayoutPg::OnKillActive()
{
    if (!OptionsManagerPage::OnKillActive())
        return FALSE;
    if (OptionsManager* pManager = GetManager()) {
        CDrawingScale scale = pManager->GetDrawingScale();
        const int unit = DisplayUnit();
        // On a scaled drawing only the world unit is replaced and the numbers stay: 1 inch to 10
        // feet becomes 1 inch to 10 metres once metres are picked.
        if (scale.IsScaled())
            scale.Set(scale.GetPageUnit(), scale.GetPageValue(), unit, scale.GetWorldValue());
        else
            scale.SetUnit(unit);
        pManager->SetDrawingScale(scale);
    }
    return TRUE;
}

void CLayoutPg::OnUnitChanged()
{
    const int index = static_cast<CComboBox*>(GetDlgItem(IDC_LAYOUT_RULER_UNITS))->GetCurSel();
    if (index >= 0)
        ShowInUnit(index);
}

void CLayoutPg::ShowInUnit(int index)
{
    m_nRulerUnitIndex = index;
    const int unit = DisplayUnit();
    for (const Distance& distance : m_distances) {
        if (distance.edit->GetSafeHwnd() == nullptr)
            continue;
        // The value is read before the unit changes and put back after it, so the distance itself
        // stays the same while its text changes.
        double value = 0.0;
        distance.edit->GetValue(value);
        distance.edit->SetUnit(unit, -1, -1);
        distance.edit->SetRange(nullptr, 0.0, distance.maximum);
        distance.edit->SetValue(value);
    }
}
