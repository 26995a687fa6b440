// CButton: an owner-draw button draws in DrawItem, reflected from the parent.
#include "afxwin.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)

// A plain owner-draw button whose class does not draw shows nothing.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}
