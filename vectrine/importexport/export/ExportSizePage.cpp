/*
 * Keeps resolution, width and height in step with the measured extent of the exported area. An
 * edit arrives in OnCommand, one of the From functions derives the other values, the record is
 * updated and the dialog is told through ApplySizeToAll. m_area has to be measured before sizes
 * are derived from it, and again when the record or the chosen area changes. m_updating marks the
 * page's own writes to its controls, so that they are not taken for edits. m_resolution keeps the
 * fraction that the record's rounded resolution loses.
 */
#include "importexport/export/ExportSizePage.h"

#include "Vectrine/ExportRes.h"
#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"
#include "importexport/export/DLTimeDlg.h"
#include "importexport/export/ExportOptionsDialog.h"
#include "importexport/export/ExportOptionsList.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"

#include <cmath>
#include <cstdlib>

namespace {

// Extents are in document units, 72000 to the inch, so an extent 72000 wide at 96 dpi gives 96
// pixels.
constexpr double kSizeUnitsPerInch = 72000.0;


// Halves go up: 2.5 gives 3, and -2.5 gives -2.
int Nearest(double value) { return static_cast<int>(std::floor(value + 0.5)); }

} // namespace

CExportSizePage::CExportSizePage(CExportOptionsDialog& dialog, CExportOptions* pRecord)
    : CPropertyPage(IDD_EXPORT_SIZE), m_dialog(dialog), m_pRecord(pRecord)
{
    // No window exists yet, so this only takes the values and measures; OnInitDialog fills the
    // controls later.
    Load(pRecord);
}

void CExportSizePage::FromResolution(double dpi, const CRect& extent, int& width, int& height)
{
    width = Nearest(dpi * extent.Width() / kSizeUnitsPerInch);
    height = Nearest(dpi * extent.Height() / kSizeUnitsPerInch);
}

double CExportSizePage::FromWidth(int width, const CRect& extent, int& height)
{
    // An empty extent has no resolution to derive: the result is 0 and the height stays as it was.
    if (extent.Width() <= 0)
        return 0;
    const double dpi = double(width) * kSizeUnitsPerInch / extent.Width();
    height = Nearest(dpi * extent.Height() / kSizeUnitsPerInch);
    return dpi;
}

double CExportSizePage::FromHeight(int height, const CRect& extent, int& width)
{
    if (extent.Height() <= 0)
        return 0;
    const double dpi = double(height) * kSizeUnitsPerInch / extent.Height();
    // Rounded up, unlike the height in FromWidth. An extent of 50000 by 72000 at height 100 gives
    // 100 dpi and a width of 69.44, stored as 70 where rounding to nearest would give 69.
    width = static_cast<int>(std::ceil(dpi * extent.Width() / kSizeUnitsPerInch));
    return dpi;
}

bool CExportSizePage::IsVector() const
{
    // An index without a filter counts as not vector.
    const CFilter* pFilter = ExportFilterAt(m_pRecord->m_nFilterIndex);
    return pFilter != nullptr && pFilter->IsVector();
}

bool CExportSizePage::IsAnimationFilter() const
{
    const CFilter* pFilter = ExportFilterAt(m_pRecord->m_nFilterIndex);
    return pFilter != nullptr && pFilter->IsAnimation();
}

void CExportSizePage::Measure()
{
    // Without a document the previous area stays in place.
    if (m_dialog.GetDocument() != nullptr)
        m_area = MeasureExportArea(*m_dialog.GetDocument(), m_dialog.GetSpreadIndex(), m_pRecord->m_nExportArea,
                                   IsVector());
}

void CExportSizePage::Load(CExportOptions* pRecord)
{
    // Set before Measure, which reads the export area and the filter from m_pRecord.
    m_pRecord = pRecord;
    m_resolution = pRecord->m_nResolution;
    Measure();
    if (GetSafeHwnd() != nullptr)
        UpdateControls();
}

BOOL CExportSizePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    UpdateControls();
    return TRUE;
}

void CExportSizePage::ShowValues()
{
    // Setting an edit field's text sends EN_CHANGE at once; without the flag OnCommand would take
    // it as typing and derive the sizes again.
    m_updating = true;
    SetDlgItemInt(IDC_EXPORT_WIDTH, static_cast<UINT>(m_pRecord->m_nWidth), FALSE);
    SetDlgItemInt(IDC_EXPORT_HEIGHT, static_cast<UINT>(m_pRecord->m_nHeight), FALSE);
    CString dpi;
    dpi.Format(L"%g", m_resolution);
    SetDlgItemText(IDC_EXPORT_DPI, dpi);
    m_updating = false;
}

void CExportSizePage::UpdateControls()
{
    ShowValues();
    // ShowValues has just cleared the flag, so it is raised again for the rest.
    m_updating = true;
    CVectrineDoc* pDoc = m_dialog.GetDocument();
    const bool selected = pDoc != nullptr && pDoc->GetSelection().GetCount() > 0;
    const bool vector = IsVector();
    // CheckRadioButton clears the whole id range, so the three ids must stay consecutive, with the
    // region between the other two.
    CheckRadioButton(IDC_EXPORT_SELECTED_OBJECTS, IDC_EXPORT_WHOLE_PAGE,
                     m_pRecord->m_nExportArea == 2   ? IDC_EXPORT_SELECTED_OBJECTS
                     : m_pRecord->m_nExportArea == 1 ? IDC_EXPORT_SELECTED_REGION
                                                     : IDC_EXPORT_WHOLE_PAGE);
    // Both selection choices need a selected object and a filter that is not an animation; the
    // region also needs a bitmap filter.
    GetDlgItem(IDC_EXPORT_SELECTED_OBJECTS)->EnableWindow(selected && !IsAnimationFilter());
    GetDlgItem(IDC_EXPORT_SELECTED_REGION)->EnableWindow(selected && !IsAnimationFilter() && !vector);
    for (int id : { IDC_EXPORT_SLICES, IDC_EXPORT_HOTSPOTS })
        GetDlgItem(id)->ShowWindow(vector ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDC_EXPORT_SLICES)->EnableWindow(m_area.slices);
    GetDlgItem(IDC_EXPORT_HOTSPOTS)->EnableWindow(m_area.hotspots);
    CheckDlgButton(IDC_EXPORT_SLICES, m_pRecord->m_bImageSlices ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_EXPORT_HOTSPOTS, m_pRecord->m_bImageMaps ? BST_CHECKED : BST_UNCHECKED);
    m_updating = false;
}

void CExportSizePage::Store()
{
    // The record takes the whole number while m_resolution keeps the exact one: 95.6 is stored as
    // 96.
    m_pRecord->m_nResolution = Nearest(m_resolution);
    ShowValues();
    m_dialog.ApplySizeToAll();
}

BOOL CExportSizePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (m_updating || m_pRecord == nullptr)
        return CPropertyPage::OnCommand(wParam, lParam);
    CExportOptions& record = *m_pRecord;
    auto number = [this](int control) {
        CString text;
        GetDlgItemText(control, text);
        return text;
    };
    switch (id) {
    case IDC_EXPORT_DPI:
        if (code == EN_CHANGE) {
            const double dpi = _ttof(number(IDC_EXPORT_DPI));
            // Empty or unreadable text converts to 0 and is ignored, so the last good values stay
            // while the user types. The upper limit is the largest int, which keeps Nearest in
            // range.
            if (dpi >= 1 && dpi <= 2147483647.0) {
                m_resolution = dpi;
                FromResolution(dpi, m_area.extent, record.m_nWidth, record.m_nHeight);
                m_pRecord->m_nResolution = Nearest(m_resolution);
                // Only the other two fields are rewritten. Going through Store would also reformat
                // the resolution being typed, turning "72." into "72".
                m_updating = true;
                SetDlgItemInt(IDC_EXPORT_WIDTH, static_cast<UINT>(record.m_nWidth), FALSE);
                SetDlgItemInt(IDC_EXPORT_HEIGHT, static_cast<UINT>(record.m_nHeight), FALSE);
                m_updating = false;
                m_dialog.ApplySizeToAll();
            }
        }
        return TRUE;
    case IDC_EXPORT_WIDTH:
        if (code == EN_CHANGE) {
            const int width = _ttoi(number(IDC_EXPORT_WIDTH));
            // A cleared field reads as 0 and leaves the record alone.
            if (width >= 1) {
                record.m_nWidth = width;
                m_resolution = FromWidth(width, m_area.extent, record.m_nHeight);
                Store();
            }
        }
        return TRUE;
    case IDC_EXPORT_HEIGHT:
        if (code == EN_CHANGE) {
            const int height = _ttoi(number(IDC_EXPORT_HEIGHT));
            if (height >= 1) {
                record.m_nHeight = height;
                m_resolution = FromHeight(height, m_area.extent, record.m_nWidth);
                Store();
            }
        }
        return TRUE;
    case IDC_EXPORT_WHOLE_PAGE:
    case IDC_EXPORT_SELECTED_REGION:
    case IDC_EXPORT_SELECTED_OBJECTS:
        if (code == BN_CLICKED) {
            const int region = id == IDC_EXPORT_SELECTED_OBJECTS ? 2 : id == IDC_EXPORT_SELECTED_REGION ? 1 : 0;
            // A new area keeps the resolution and changes the pixel size; clicking the area
            // already chosen does nothing.
            if (region != record.m_nExportArea) {
                record.m_nExportArea = region;
                Measure();
                FromResolution(m_resolution, m_area.extent, record.m_nWidth, record.m_nHeight);
                UpdateControls();
                m_dialog.ApplySizeToAll();
            }
        }
        return TRUE;
    case IDC_EXPORT_SLICES:
        // The flag affects neither size nor area, so the dialog is not called.
        if (code == BN_CLICKED)
            record.m_bImageSlices = IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0;
        return TRUE;
    case IDC_EXPORT_HOTSPOTS:
        if (code == BN_CLICKED)
            record.m_bImageMaps = IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0;
        return TRUE;
    case IDC_EXPORT_ESTIMATE:
        if (code == BN_CLICKED) {
            CDLTimeDlg estimate(static_cast<int>(m_dialog.GetCurrentFileSize()), this);
            estimate.DoModal();
        }
        return TRUE;
    default:
        return CPropertyPage::OnCommand(wParam, lParam);
    }
}
