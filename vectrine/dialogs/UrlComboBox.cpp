/*
 * Fills the drop-down from the shared address list when the control is created, adds an address
 * when the focus leaves, and writes the list back when the window goes.
 */
#include "dialogs/UrlComboBox.h"

#include "dialogs/UrlList.h"

BEGIN_MESSAGE_MAP(CUrlComboBox, CComboBox)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_CONTROL_REFLECT(CBN_KILLFOCUS, &CUrlComboBox::OnKillFocus)
END_MESSAGE_MAP()

int CUrlComboBox::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CComboBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    CUrlList& list = CUrlList::Instance();
    list.Load();
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        AddString(list.GetNext(pos));
    return 0;
}

void CUrlComboBox::OnKillFocus()
{
    CString text;
    GetWindowText(text);
    // Remember is false for an empty or known text, so neither gets another row.
    if (CUrlList::Instance().Remember(text))
        AddString(text);
}

void CUrlComboBox::OnDestroy()
{
    CUrlList::Instance().Save();
    CComboBox::OnDestroy();
}
