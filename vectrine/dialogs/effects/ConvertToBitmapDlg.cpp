#include "dialogs/effects/ConvertToBitmapDlg.h"

#include "Vectrine/AttributesRes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

struct Depth {
    int bits;
    const wchar_t* text;
};
constexpr Depth kDepths[] = { { 1, L"Black and White" }, { 4, L"16 Colours" }, { 8, L"256 Colours" },
                              { 24, L"True Colour" }, { 32, L"True Colour + Transparency" } };
// Document units an inch.
constexpr double kUnitsPerInch = 72000.0;

} // namespace

CConvertToBitmapDlg::CConvertToBitmapDlg(const CExportOptions& options, const CRect& bounds, CWnd* pParent)
    : CAnsweredDialog(IDD_CONVERT_TO_BITMAP, pParent), m_options(options), m_bounds(bounds)
{
}

CSize CConvertToBitmapDlg::GetPixelSize() const
{
    const double scale = m_options.m_nResolution / kUnitsPerInch;
    return CSize(std::max(1, static_cast<int>(std::ceil(std::abs(m_bounds.Width()) * scale))),
                 std::max(1, static_cast<int>(std::ceil(std::abs(m_bounds.Height()) * scale))));
}

void CConvertToBitmapDlg::OnControlsReady()
{
    int chosen = 2;
    for (int i = 0; i < static_cast<int>(std::size(kDepths)); ++i) {
        SendDlgItemMessage(IDC_BITMAP_DEPTH, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kDepths[i].text));
        if (kDepths[i].bits == m_options.m_nBitDepth)
            chosen = i;
    }
    SendDlgItemMessage(IDC_BITMAP_DEPTH, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    SetDlgItemInt(IDC_BITMAP_DPI, static_cast<UINT>(m_options.m_nResolution), FALSE);
    CheckDlgButton(IDC_BITMAP_ANTIALIAS, m_options.m_bAntiAliased ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_BITMAP_TRANSPARENT, m_options.m_bTransparent ? BST_CHECKED : BST_UNCHECKED);
}

void CConvertToBitmapDlg::OnOK()
{
    const int row = static_cast<int>(SendDlgItemMessage(IDC_BITMAP_DEPTH, CB_GETCURSEL, 0, 0));
    if (row >= 0 && row < static_cast<int>(std::size(kDepths)))
        m_options.m_nBitDepth = kDepths[row].bits;
    BOOL read = FALSE;
    const UINT dpi = GetDlgItemInt(IDC_BITMAP_DPI, &read, FALSE);
    if (read)
        m_options.m_nResolution = std::clamp(static_cast<int>(dpi), 10, 2400);
    m_options.m_bAntiAliased = IsDlgButtonChecked(IDC_BITMAP_ANTIALIAS) == BST_CHECKED ? 1 : 0;
    m_options.m_bTransparent = IsDlgButtonChecked(IDC_BITMAP_TRANSPARENT) == BST_CHECKED ? 1 : 0;
    CAnsweredDialog::OnOK();
}
