/*
 * Edits the snap grid and guide settings, showing each grid spacing as a number of lines per ruler
 * unit. The spacings are what the page keeps; the line counts are derived from them through the
 * dialog's drawing scale whenever the controls are filled, and turned back on save. Between
 * exchanges the colours live in the two buttons, where the swatch flyout changes them.
 */
#include "dialogs/options/SnappingPg.h"

#include "dialogs/options/OptionsManager.h"
#include "model/document/DrawingScale.h"
#include "model/units/Measure.h"
#include "studio/editors/FillSwatchFlyout.h"
#include "Vectrine/OptionsRes.h"

#include <QuarnGDI/colour/Colour.h>

namespace {

constexpr int kSnapFlyoutWidth = 136;
constexpr int kSnapFlyoutHeight = 138;

} // namespace

BEGIN_MESSAGE_MAP(CSnappingPg, OptionsManagerPage)
    ON_BN_CLICKED(IDC_SNAP_GRID_COLOUR, &CSnappingPg::OnGridColour)
    ON_BN_CLICKED(IDC_SNAP_GUIDE_COLOUR, &CSnappingPg::OnGuideColour)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CSnappingPg::CSnappingPg(CVectrineDoc* pDoc, OptionsManager* pManager)
    : OptionsManagerPage(IDD_OPTIONS_SNAPPING, pDoc, pManager)
{
}

// Converts both ways, since the result is a constant divided by the argument. If units per inch
// over scale times unit factor comes to 100, a spacing of 25 gives 4 lines, and 4 lines give a
// spacing of 25. A zero product gives 0 instead of a division by zero.
double CSnappingPg::LinesPerUnit(double spacing, const CDrawingScale& scale, int rulerUnit)
{
    const double perUnit = scale.GetScale() * GetUnitFactor(rulerUnit) * spacing;
    return perUnit != 0.0 ? GetUnitsPerInch() / perUnit : 0.0;
}

BOOL CSnappingPg::OnInitDialog()
{
    m_gridButton.SubclassDlgItem(IDC_SNAP_GRID_COLOUR, this);
    m_guideButton.SubclassDlgItem(IDC_SNAP_GUIDE_COLOUR, this);
    CComboBox* pStyle = static_cast<CComboBox*>(GetDlgItem(IDC_SNAP_STYLE));
    // The order must match StyleIndex and StyleOfIndex in OptionsManager.cpp, which use these
    // positions as 0, 1 and 2.
    for (const wchar_t* name : { L"Dots", L"Lines", L"Dashes" })
        pStyle->AddString(name);
    return OptionsManagerPage::OnInitDialog();
}

BOOL CSnappingPg::OnSetActive()
{
    // Another page may have changed the shared scale since, so the line counts are worked out
    // afresh from the spacings.
    if (GetSafeHwnd() != nullptr)
        UpdateData(FALSE);
    return OptionsManagerPage::OnSetActive();
}

void CSnappingPg::DoDataExchange(CDataExchange* pDX)
{
    OptionsManagerPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SNAP_SNAPPING, m_bSnapping);
    DDX_Check(pDX, IDC_SNAP_TO_GUIDES, m_bSnapToGuides);
    DDX_Check(pDX, IDC_SNAP_TO_GRID, m_bSnapToGrid);
    DDX_Check(pDX, IDC_SNAP_SHOW_GUIDES, m_bShowGuides);
    DDX_Check(pDX, IDC_SNAP_SHOW_GRID, m_bShowGrid);
    DDX_Check(pDX, IDC_SNAP_LOCK_GUIDES, m_bLockGuides);
    DDX_Check(pDX, IDC_SNAP_GRID_BEHIND, m_bGridBehind);

    const CDrawingScale* pScale = GetManager() != nullptr ? &GetManager()->GetDrawingScale() : nullptr;
    CDrawingScale oneToOne;
    oneToOne.SetUnit(kUnitInches);
    const CDrawingScale& scale = pScale != nullptr ? *pScale : oneToOne;
    // The unit is remembered so that the save branch reads the lines in the unit they were last
    // shown in, even if the shared scale has moved to another since.
    if (!pDX->m_bSaveAndValidate) {
        m_nRulerUnit = scale.GetWorldUnit();
        const CString abbreviation = GetUnitAbbreviation(m_nRulerUnit);
        SetDlgItemText(IDC_SNAP_HORIZONTAL_UNIT, abbreviation);
        SetDlgItemText(IDC_SNAP_VERTICAL_UNIT, abbreviation);
        m_dHorizontalLines = LinesPerUnit(m_dHorizontalSpacing, scale, m_nRulerUnit);
        m_dVerticalLines = LinesPerUnit(m_dVerticalSpacing, scale, m_nRulerUnit);
    }
    m_horizontal.DDX_Double(pDX, IDC_SNAP_HORIZONTAL, m_dHorizontalLines, kUnitPlainNumber, 3);
    m_horizontal.DDV_MinMax(pDX, m_dHorizontalLines, 0.01, 1000.0);
    m_horizontal.DDX_Step(pDX, 0.5);
    m_vertical.DDX_Double(pDX, IDC_SNAP_VERTICAL, m_dVerticalLines, kUnitPlainNumber, 3);
    m_vertical.DDV_MinMax(pDX, m_dVerticalLines, 0.01, 1000.0);
    m_vertical.DDX_Step(pDX, 0.5);
    m_horizontalSubdivisions.DDX_Int(pDX, IDC_SNAP_HORIZONTAL_SUBDIVISIONS, m_nHorizontalSubdivisions, kUnitPlainInteger);
    m_horizontalSubdivisions.DDV_MinMax(pDX, m_nHorizontalSubdivisions, 1, 100);
    m_horizontalSubdivisions.DDX_Step(pDX, 1);
    m_verticalSubdivisions.DDX_Int(pDX, IDC_SNAP_VERTICAL_SUBDIVISIONS, m_nVerticalSubdivisions, kUnitPlainInteger);
    m_verticalSubdivisions.DDV_MinMax(pDX, m_nVerticalSubdivisions, 1, 100);
    m_verticalSubdivisions.DDX_Step(pDX, 1);
    // The conversion back has to follow the field exchanges above, as it needs the newly read line
    // counts.
    if (pDX->m_bSaveAndValidate) {
        m_dHorizontalSpacing = LinesPerUnit(m_dHorizontalLines, scale, m_nRulerUnit);
        m_dVerticalSpacing = LinesPerUnit(m_dVerticalLines, scale, m_nRulerUnit);
        m_gridColour = m_gridButton.GetColour();
        m_guideColour = m_guideButton.GetColour();
    } else {
        m_gridButton.SetColour(m_gridColour);
        m_guideButton.SetColour(m_guideColour);
    }
    DDX_CBIndex(pDX, IDC_SNAP_STYLE, m_nStyle);
}

void CSnappingPg::OnGridColour() { ChooseColour(m_gridButton); }
void CSnappingPg::OnGuideColour() { ChooseColour(m_guideButton); }

void CSnappingPg::ChooseColour(QUIColourButton& button)
{
    CRect rect;
    button.GetWindowRect(&rect);
    FillSwatchFlyout flyout(GetDocument(), CRect(0, 0, kSnapFlyoutWidth, kSnapFlyoutHeight), false);
    flyout.SetOwner(this, nullptr);
    flyout.SetRGB(button.GetColour());
    // The flyout hangs below the button with their right edges in line: a button ending at x 500
    // puts it at 364. A null result keeps the button's colour.
    flyout.TrackFlyout(rect.right - kSnapFlyoutWidth, rect.bottom, this);
    if (const QuarnGDI::CColour* pChosen = flyout.GetChosenColour())
        button.SetColour(pChosen->GetRGB());
}

void CSnappingPg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    OptionsManagerPage::OnDrawItem(nIDCtl, lpDrawItemStruct);
}
