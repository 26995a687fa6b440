/*
 * Converts between zoom factors and the whole percentage in the edit field.
 */
#include "dialogs/EditZoomDlg.h"

#include "Vectrine/ViewRes.h"

#include <algorithm>
#include <cmath>

CEditZoomDlg::CEditZoomDlg(double zoom, double minZoom, double maxZoom, CWnd* pParent)
    : CAnsweredDialog(IDD_EDIT_ZOOM, pParent), m_minZoom(std::min(minZoom, maxZoom)), m_maxZoom(std::max(minZoom, maxZoom))
{
    // A zoom that is not finite keeps the default 100. The clamp comes before the conversion, so
    // the largest result, 100000000, fits an int.
    if (std::isfinite(zoom))
        m_nPercent = static_cast<int>(std::lround(std::clamp(zoom, 0.0, 1e6) * 100.0));
}

double CEditZoomDlg::GetZoom() const
{
    return std::clamp(m_nPercent / 100.0, m_minZoom, m_maxZoom);
}

void CEditZoomDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EDIT_ZOOM_PERCENT, m_nPercent);
}

BOOL CEditZoomDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_EDIT_ZOOM_FIT && HIWORD(wParam) == BN_CLICKED) {
        // Ends without reading the field, so m_nPercent keeps its earlier value.
        EndDialog(IDC_EDIT_ZOOM_FIT);
        return TRUE;
    }
    return CAnsweredDialog::OnCommand(wParam, lParam);
}
