/*
 * Swaps a dialog's placeholder control for a live window, reading the placeholder's rectangle
 * before destroying it.
 */
#include "dialogs/controls/Placeholder.h"

bool CreateInPlaceOf(CWnd& window, CWnd* pDialog, UINT placeholder, DWORD exStyle, DWORD style)
{
    CWnd* pPlaceholder = pDialog != nullptr ? pDialog->GetDlgItem(placeholder) : nullptr;
    if (pPlaceholder == nullptr)
        return false;
    CRect rect;
    pPlaceholder->GetWindowRect(&rect);
    // Child windows are placed in the parent's client coordinates, while GetWindowRect answers in
    // screen ones.
    pDialog->ScreenToClient(&rect);
    pPlaceholder->DestroyWindow();
    const CString className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    return window.CreateEx(exStyle, className, L"", style, rect, pDialog, placeholder) != FALSE;
}
