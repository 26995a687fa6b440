// CListBox: owner drawing reflected from the parent, text into a CString.
#include "afxwin.h"

#include "OwnerDrawReflect.h"

IMPLEMENT_DYNAMIC(CListBox, CWnd)

void CListBox::GetText(int nIndex, CString &rString) const
{
    const int length = GetTextLen(nIndex);
    // A bad index gives a negative length and empties the caller's string, so old text is not
    // mistaken for the item's.
    if (length < 0) {
        rString.Empty();
        return;
    }
    // The control writes length characters and a terminator, for which the string's buffer has
    // room.
    GetText(nIndex, rString.GetBufferSetLength(length));
    rString.ReleaseBuffer(length);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Returning 0 ranks any two items as equal, so a sorted owner-draw list needs an override to have
// an order.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    if (mfcimpl::ReflectOwnerDraw(*this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
