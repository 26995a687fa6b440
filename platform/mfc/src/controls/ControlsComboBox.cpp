// CComboBox: owner drawing reflected from the parent, text into a CString.
#include "afxwin.h"

#include "OwnerDrawReflect.h"

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

void CComboBox::GetLBText(int nIndex, CString &rString) const
{
    const int length = GetLBTextLen(nIndex);
    // The length is negative for an index that is not in the list; the caller then gets an empty
    // string rather than its old text.
    if (length < 0) {
        rString.Empty();
        return;
    }
    // The buffer has room for the terminator beyond length, which the control writes too.
    GetLBText(nIndex, rString.GetBufferSetLength(length));
    rString.ReleaseBuffer(length);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// With this default, a sorted owner-draw combo box sees all its items as equal; a derived class
// overrides it to give an order.
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    if (mfcimpl::ReflectOwnerDraw(*this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
