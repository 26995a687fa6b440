// CStatic: an owner-draw static draws in DrawItem.
#include "afxwin.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)

void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    // TRUE is the answer to WM_DRAWITEM that says it was handled; a caller that wants no result
    // passes null.
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}
