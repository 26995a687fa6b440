// Owner-draw messages a parent reflects back to its list or combo box: each
// goes to the control's own virtual.
#pragma once
#include "afxwin.h"

namespace mfcimpl {

// True when the message was one of the four owner-draw messages (handled,
// with the result stored); false for any other message.
template <class Control>
bool ReflectOwnerDraw(Control &control, UINT message, LPARAM lParam, LRESULT *pResult)
{
    LRESULT result = TRUE;
    switch (message) {
    case WM_DRAWITEM:
        control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        break;
    case WM_MEASUREITEM:
        control.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    case WM_COMPAREITEM:
        result = control.CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case WM_DELETEITEM:
        control.DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        break;
    default:
        return false;
    }
    if (pResult)
        *pResult = result;
    return true;
}

} // namespace mfcimpl
