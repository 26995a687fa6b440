/*
 * Edits the options for turning objects of a given size into a bitmap. The fields start from the
 * export options and the bounds, and DoDataExchange moves them to and from the controls. OnCommand
 * reacts to clicks and finished edits: EnableControls greys what the colour depth rules out, and
 * OnEdited keeps width, height and resolution in step with the bounds. Only a validated OnOK
 * writes the fields back into m_options.
 */
#include "dialogs/effects/ConvertToBitmapDlg.h"

#include "Vectrine/AttributesRes.h"
#include "Vectrine/ObjectDialogsRes.h"
#include "model/units/Measure.h"

#include <Common/ResString.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// The order must match the depth radio buttons, because m_nDepth is both the button's index and
// the index into this array.
constexpr int kDepths[] = { 32, 24, 8, 4, 1 };
// Document units an inch.
constexpr double kUnitsPerInch = 72000.0;

// Rounds up so that a partly covered last pixel is kept: 36100 units at 96 dpi are 48.13 pixels,
// so 49 here but 48 from PixelsNearest. The absolute value allows for bounds whose edges are
// reversed.
int PixelsUp(int units, double dpi) { return static_cast<int>(std::ceil(std::abs(units) * dpi / kUnitsPerInch)); }

int PixelsNearest(int units, double dpi) { return static_cast<int>(std::lround(std::abs(units) * dpi / kUnitsPerInch)); }

} // namespace

CConvertToBitmapDlg::CConvertToBitmapDlg(const CExportOptions& options, const CRect& bounds, CWnd* pParent)
    : CAnsweredDialog(IDD_CONVERT_TO_BITMAP, pParent), m_options(options), m_bounds(bounds)
{
    const int* depth = std::find(std::begin(kDepths), std::end(kDepths), options.m_nBitDepth);
    // A depth that is not offered, such as 16, falls back to index 2, which is 8 bits.
    m_nDepth = depth != std::end(kDepths) ? static_cast<int>(depth - kDepths) : 2;
    m_dResolution = options.m_nResolution;
    m_nPalette = options.m_nPalette;
    m_nDither = options.m_nDither;
    m_nTransparencyDither = options.m_nTransparencyDither;
    m_bAntiAliased = options.m_bAntiAliased;
    m_bTransparent = options.m_bTransparent;
    m_nWidth = PixelsUp(bounds.Width(), m_dResolution);
    m_nHeight = PixelsUp(bounds.Height(), m_dResolution);
}

// DDX_Radio gives -1 when no button is checked; that also counts as 8 bits.
int CConvertToBitmapDlg::Bits() const { return m_nDepth >= 0 && m_nDepth < 5 ? kDepths[m_nDepth] : 8; }

BOOL CConvertToBitmapDlg::OnInitDialog()
{
    // The strings must be in the combo box before DDX_CBIndex selects one by its index.
    for (const UINT text : { IDS_BITMAP_DITHER_NONE, IDS_BITMAP_DITHER_ORDERED, IDS_BITMAP_DITHER_DIFFUSION })
        SendDlgItemMessage(IDC_BITMAP_TRANSPARENCY_DITHER, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(QCResString(text).GetString()));
    EnableControls();
    CAnsweredDialog::OnInitDialog();
    return TRUE;
}

void CConvertToBitmapDlg::EnableControls()
{
    const int bits = Bits();
    const auto enable = [this](int id, bool on) {
        if (CWnd* pControl = GetDlgItem(id))
            pControl->EnableWindow(on);
    };
    // Only 8, 4 and 1 bits use a palette; ordered dithering further needs the web-safe one.
    const bool palette = bits < 24;
    enable(IDC_BITMAP_WEB_SAFE, palette);
    enable(IDC_BITMAP_OPTIMIZED, palette);
    enable(IDC_BITMAP_DITHER_NONE, palette);
    enable(IDC_BITMAP_DITHER_DIFFUSION, palette);
    enable(IDC_BITMAP_DITHER_ORDERED, palette && m_nPalette == CExportOptions::PaletteWebSafe);
    if (bits == 32 && !m_bTransparent) {
        // 32 bits keep their alpha: transparency is on.
        m_bTransparent = TRUE;
        // Writes all fields to the controls, so a caller must have read the controls first or lose
        // what was typed. OnCommand does so before calling EnableControls.
        UpdateData(FALSE);
    }
    enable(IDC_BITMAP_TRANSPARENCY_GROUP, bits <= 24);
    enable(IDC_BITMAP_TRANSPARENT, bits <= 24);
    // For example, 8 bits with transparency on enables the transparency dither, while 24 bits
    // never does.
    const bool dither = bits <= 8 && m_bTransparent;
    enable(IDC_BITMAP_TRANSPARENCY_DITHER, dither);
    enable(IDC_BITMAP_TRANSPARENCY_DITHER_LABEL, dither);
}

void CConvertToBitmapDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_BITMAP_BITS_32, m_nDepth);
    DDX_Radio(pDX, IDC_BITMAP_WEB_SAFE, m_nPalette);
    DDX_Radio(pDX, IDC_BITMAP_DITHER_NONE, m_nDither);
    m_widthEdit.DDX_Int(pDX, IDC_BITMAP_WIDTH, m_nWidth, kUnitPlainInteger);
    // Each range check follows its own exchange directly, so that a failure returns the focus to
    // the right field.
    m_widthEdit.DDV_MinMax(pDX, m_nWidth, 1, INT_MAX);
    m_heightEdit.DDX_Int(pDX, IDC_BITMAP_HEIGHT, m_nHeight, kUnitPlainInteger);
    m_heightEdit.DDV_MinMax(pDX, m_nHeight, 1, INT_MAX);
    m_resolutionEdit.DDX_Double(pDX, IDC_BITMAP_DPI, m_dResolution, kUnitPlainInteger);
    m_resolutionEdit.DDV_MinMax(pDX, m_dResolution, 1, INT_MAX);
    DDX_Check(pDX, IDC_BITMAP_ANTIALIAS, m_bAntiAliased);
    DDX_Check(pDX, IDC_BITMAP_TRANSPARENT, m_bTransparent);
    DDX_CBIndex(pDX, IDC_BITMAP_TRANSPARENCY_DITHER, m_nTransparencyDither);
}

BOOL CConvertToBitmapDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // The range test relies on the depth buttons having consecutive ids from 32 bits to 1 bit.
    if (code == BN_CLICKED && ((id >= IDC_BITMAP_BITS_32 && id <= IDC_BITMAP_BITS_1) || id == IDC_BITMAP_TRANSPARENT)) {
        UpdateData(TRUE);
        EnableControls();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_BITMAP_WEB_SAFE) {
        // Only the button is enabled here; m_nPalette takes the new choice at the next
        // UpdateData(TRUE).
        GetDlgItem(IDC_BITMAP_DITHER_ORDERED)->EnableWindow(TRUE);
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_BITMAP_OPTIMIZED) {
        OnOptimized();
        return TRUE;
    }
    if (code == EUN_EDITFINISHED && (id == IDC_BITMAP_WIDTH || id == IDC_BITMAP_HEIGHT || id == IDC_BITMAP_DPI)) {
        OnEdited(id);
        return TRUE;
    }
    return CAnsweredDialog::OnCommand(wParam, lParam);
}

void CConvertToBitmapDlg::OnOptimized()
{
    UpdateData(TRUE);
    m_nPalette = CExportOptions::PaletteOptimized;
    // Ordered dithering is about to be disabled, so a choice of it moves to error diffusion
    // instead of staying checked on a grey button.
    if (m_nDither == CExportOptions::DitherOrdered)
        m_nDither = CExportOptions::DitherErrorDiffusion;
    UpdateData(FALSE);
    GetDlgItem(IDC_BITMAP_DITHER_ORDERED)->EnableWindow(FALSE);
}

void CConvertToBitmapDlg::OnEdited(int id)
{
    // The old values are kept so that merely leaving a field recalculates nothing; otherwise
    // rounding could shift the sizes without an edit.
    const int width = m_nWidth, height = m_nHeight;
    const double resolution = m_dResolution;
    if (!UpdateData(TRUE))
        return;
    if (id == IDC_BITMAP_DPI && m_dResolution != resolution) {
        m_nWidth = PixelsNearest(m_bounds.Width(), m_dResolution);
        m_nHeight = PixelsNearest(m_bounds.Height(), m_dResolution);
    } else if (id == IDC_BITMAP_WIDTH && m_nWidth != width && m_bounds.Width() != 0) {
        // With bounds of 144000 by 72000 units, a width of 300 gives 300 * 72000 / 144000 = 150
        // dpi and a height of 150. The test for a zero extent above prevents a division by zero.
        m_dResolution = m_nWidth * kUnitsPerInch / std::abs(m_bounds.Width());
        m_nHeight = PixelsNearest(m_bounds.Height(), m_dResolution);
    } else if (id == IDC_BITMAP_HEIGHT && m_nHeight != height && m_bounds.Height() != 0) {
        m_dResolution = m_nHeight * kUnitsPerInch / std::abs(m_bounds.Height());
        m_nWidth = PixelsNearest(m_bounds.Width(), m_dResolution);
    }
    UpdateData(FALSE);
}

void CConvertToBitmapDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_options.m_nBitDepth = Bits();
    // The options hold whole dpi, while the pixel sizes go in as they stand: 100 pixels across
    // 108000 units are 66.67 dpi, stored as 67.
    m_options.m_nResolution = static_cast<int>(std::lround(m_dResolution));
    m_options.m_nWidth = m_nWidth;
    m_options.m_nHeight = m_nHeight;
    m_options.m_nPalette = m_nPalette;
    m_options.m_nDither = m_nDither;
    m_options.m_bTransparent = m_bTransparent;
    m_options.m_nTransparencyDither = m_nTransparencyDither;
    m_options.m_bAntiAliased = m_bAntiAliased;
    // Compression and interlacing have no control here and are reset whatever the incoming options
    // held.
    m_options.m_nCompression = 0;
    m_options.m_bInterlaced = 0;
    EndDialog(IDOK);
}
