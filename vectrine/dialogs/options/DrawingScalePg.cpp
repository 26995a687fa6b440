/*
 * Edits a private copy of the drawing scale held by the options manager. TakeWorkingScale loads
 * the copy when the page is set up or activated, DoDataExchange moves it to and from the controls,
 * and OnKillActive hands it back. A changed distance or unit goes through OnChanged to Refresh,
 * which reads the controls, recomputes the two size texts and writes everything out again.
 */
#include "dialogs/options/DrawingScalePg.h"

#include "dialogs/options/OptionsManager.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/units/Measure.h"
#include "Vectrine/OptionsRes.h"

namespace {

// Enabled only while scaling is on. The check box itself is left out, so that scaling can be
// turned on again.
constexpr UINT kControls[] = { IDC_SCALE_PAGE_DISTANCE, IDC_SCALE_RULER_DISTANCE, IDC_SCALE_PAGE_UNIT,
                               IDC_SCALE_RULER_UNIT, IDC_SCALE_PRINTED_LABEL, IDC_SCALE_SCALED_LABEL,
                               IDC_SCALE_PRINTED_SIZE, IDC_SCALE_SCALED_SIZE };

} // namespace

BEGIN_MESSAGE_MAP(CDrawingScalePg, OptionsManagerPage)
    ON_BN_CLICKED(IDC_SCALE_ON, &CDrawingScalePg::OnScaleClicked)
    ON_CBN_SELCHANGE(IDC_SCALE_PAGE_UNIT, &CDrawingScalePg::OnChanged)
    ON_CBN_SELCHANGE(IDC_SCALE_RULER_UNIT, &CDrawingScalePg::OnChanged)
END_MESSAGE_MAP()

CDrawingScalePg::CDrawingScalePg(CVectrineDoc* pDoc, OptionsManager* pManager)
    : OptionsManagerPage(IDD_OPTIONS_DRAWING_SCALE, pDoc, pManager)
{
}

BOOL CDrawingScalePg::OnInitDialog()
{
    // The items must exist before data exchange selects one by index. Item i stands for
    // GetScaleUnit(i), so the order must stay the same.
    for (UINT id : { IDC_SCALE_PAGE_UNIT, IDC_SCALE_RULER_UNIT }) {
        CComboBox* pCombo = static_cast<CComboBox*>(GetDlgItem(id));
        for (int i = 0; i < GetScaleUnitCount(); ++i)
            pCombo->AddString(GetUnitName(GetScaleUnit(i)));
    }
    TakeWorkingScale();
    const BOOL result = OptionsManagerPage::OnInitDialog();
    EnableControls();
    return result;
}

BOOL CDrawingScalePg::OnSetActive()
{
    TakeWorkingScale();
    EnableControls();
    UpdateData(FALSE);
    return OptionsManagerPage::OnSetActive();
}

void CDrawingScalePg::TakeWorkingScale()
{
    // Without a manager the page keeps the scale it has.
    if (GetManager() != nullptr)
        m_scale = GetManager()->GetDrawingScale();
    m_bScaled = m_bScaledOnEntry = m_scale.IsScaled();
    UpdateSizes();
}

void CDrawingScalePg::EnableControls()
{
    for (UINT id : kControls)
        if (CWnd* pControl = GetDlgItem(id))
            pControl->EnableWindow(m_bScaled);
}

void CDrawingScalePg::DoDataExchange(CDataExchange* pDX)
{
    OptionsManagerPage::DoDataExchange(pDX);
    // Filling the controls can raise change notifications; the flag makes OnChanged ignore them,
    // or Refresh would read half-filled controls.
    m_bLoading = !pDX->m_bSaveAndValidate;
    DDX_Check(pDX, IDC_SCALE_ON, m_bScaled);
    const int pageUnit = m_scale.GetPageUnit();
    const int rulerUnit = m_scale.GetWorldUnit();
    if (!pDX->m_bSaveAndValidate) {
        m_dPageDistance = m_scale.GetPageValue();
        // Saving applies the inverse of this formula, so the two must change together: with a unit
        // factor of twice the units per inch, a world value of 3 shows as 6, and 6 saves as 3.
        m_dRulerDistance = m_scale.GetWorldValue() * GetUnitFactor(rulerUnit) / GetUnitsPerInch();
        m_nPageUnitIndex = FindScaleUnit(pageUnit);
        m_nRulerUnitIndex = FindScaleUnit(rulerUnit);
    }
    m_pageDistance.DDX_Double(pDX, IDC_SCALE_PAGE_DISTANCE, m_dPageDistance, kUnitPlainNumber, 3);
    m_pageDistance.DDV_MinMax(pDX, m_dPageDistance, 0.001, 10000.0);
    m_rulerDistance.DDX_Double(pDX, IDC_SCALE_RULER_DISTANCE, m_dRulerDistance, kUnitPlainNumber, 3);
    m_rulerDistance.DDV_MinMax(pDX, m_dRulerDistance, 0.001, 10000.0);
    DDX_CBIndex(pDX, IDC_SCALE_PAGE_UNIT, m_nPageUnitIndex);
    DDX_CBIndex(pDX, IDC_SCALE_RULER_UNIT, m_nRulerUnitIndex);
    if (pDX->m_bSaveAndValidate) {
        // A combo without a selection leaves its unit as it was.
        const int newPage = m_nPageUnitIndex >= 0 ? GetScaleUnit(m_nPageUnitIndex) : pageUnit;
        const int newRuler = m_nRulerUnitIndex >= 0 ? GetScaleUnit(m_nRulerUnitIndex) : rulerUnit;
        // The typed number is taken in the newly chosen unit, so changing the unit keeps the
        // number and changes the distance.
        m_scale.Set(newPage, m_dPageDistance, newRuler, m_dRulerDistance * GetUnitsPerInch() / GetUnitFactor(newRuler));
    }
    DDX_Text(pDX, IDC_SCALE_PRINTED_SIZE, m_strPrinted);
    DDX_Text(pDX, IDC_SCALE_SCALED_SIZE, m_strScaled);
    m_bLoading = false;
}

void CDrawingScalePg::UpdateSizes()
{
    CVectrineDoc* pDoc = GetDocument();
    if (!m_bScaled || pDoc == nullptr) {
        m_strPrinted.LoadString(IDS_OPTIONS_NOT_SET);
        m_strScaled = m_strPrinted;
        return;
    }
    CString format;
    format.LoadString(IDS_OPTIONS_PAGE_SIZE);
    const CSize paper = pDoc->GetDocModel().GetDocSheetSize();
    const double width = paper.cx, height = paper.cy;
    FormatUnits(m_strPrinted, format, m_scale.GetPageUnit(), width, m_scale.GetPageUnit(), height);
    // Only the scaled size is multiplied: at a ratio of 50, a sheet width of 8 inches reads as 400
    // inches in the ruler unit's terms.
    const double ratio = m_scale.GetScale();
    FormatUnits(m_strScaled, format, m_scale.GetWorldUnit(), width * ratio, m_scale.GetWorldUnit(), height * ratio);
}

void CDrawingScalePg::Refresh()
{
    // Input that fails validation stays as typed, and the size texts keep their last values.
    if (!UpdateData(TRUE))
        return;
    UpdateSizes();
    UpdateData(FALSE);
}

void CDrawingScalePg::OnChanged()
{
    if (!m_bLoading)
        Refresh();
}

BOOL CDrawingScalePg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // The unit edits report through their own codes, caught here because the message map has no
    // entries for them.
    if ((id == IDC_SCALE_PAGE_DISTANCE || id == IDC_SCALE_RULER_DISTANCE) &&
        (code == EUN_VALUECHANGED || code == EUN_EDITFINISHED)) {
        OnChanged();
        return TRUE;
    }
    return OptionsManagerPage::OnCommand(wParam, lParam);
}

void CDrawingScalePg::OnScaleClicked()
{
    const BOOL scaled = IsDlgButtonChecked(IDC_SCALE_ON);
    const int index = static_cast<CComboBox*>(GetDlgItem(IDC_SCALE_RULER_UNIT))->GetCurSel();
    // The distances are not read or validated here, so a bad entry cannot block the check box;
    // UpdateData(FALSE) then shows those in m_scale.
    m_scale.SetUnit(index >= 0 ? GetScaleUnit(index) : m_scale.GetWorldUnit());
    m_bScaled = scaled;
    EnableControls();
    UpdateSizes();
    UpdateData(FALSE);
}

BOOL CDrawingScalePg::OnKillActive()
{
    if (!OptionsManagerPage::OnKillActive())
        return FALSE;
    // Turning scaling off must be handed back too, hence the comparison with the state on entry. A
    // page that was off and stays off writes nothing.
    if ((m_bScaled || m_bScaledOnEntry != m_bScaled) && GetManager() != nullptr)
        GetManager()->SetDrawingScale(m_scale);
    return TRUE;
}
