// CColorDialog over ChooseColor; the program's custom colours are kept for
// the next colour dialog.
#include "afxdlgs.h"

// Wraps ChooseColor around one array of sixteen custom colours that lasts as long as the program,
// so colours defined in one dialog are there for the next.
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)

COLORREF *PASCAL CColorDialog::GetSavedCustomColors()
{
    // The dialog writes the user's edits back through lpCustColors, so the array has to outlive
    // the dialog object.
    static COLORREF colors[16] = { RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                   RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                   RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                   RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255) };
    return colors;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd *pParentWnd) : CCommonDialog(pParentWnd)
{
    m_cc.lStructSize = sizeof(m_cc);
    m_cc.lpCustColors = GetSavedCustomColors();
    m_cc.rgbResult = clrInit;
    // CC_RGBINIT makes the dialog start on rgbResult; without it clrInit would be ignored.
    m_cc.Flags = dwFlags | CC_RGBINIT;
}

void CColorDialog::SetCustomColors(const COLORREF *lpColors)
{
    if (!lpColors)
        return;
    if (!m_cc.lpCustColors)
        m_cc.lpCustColors = GetSavedCustomColors();
    // Copies into the array m_cc points at, by default the shared one; lpColors must hold sixteen
    // values.
    for (int i = 0; i < 16; ++i)
        m_cc.lpCustColors[i] = lpColors[i];
}

INT_PTR CColorDialog::DoModal()
{
    m_cc.hwndOwner = OwnerHwnd();
    return ::ChooseColorW(&m_cc) ? IDOK : IDCANCEL;
}
