/*
 * Gives combo boxes a shared font on request and shows a value through the list where possible,
 * otherwise as free text.
 */
#include "dialogs/controls/CbBar.h"

#include "dialogs/controls/BarComboFont.h"

IMPLEMENT_DYNAMIC(CCbBar, CComboBox)

BEGIN_MESSAGE_MAP(CCbBar, CComboBox)
    ON_MESSAGE(WM_VN_REFRESHFONT, &CCbBar::OnRefreshFont)
END_MESSAGE_MAP()

LRESULT CCbBar::OnRefreshFont(WPARAM, LPARAM)
{
    SetFont(GetBarComboFont(), TRUE);
    return 0;
}

void CCbBar::SelectOrSetText(LPCTSTR text, bool exact)
{
    const CString wanted = text ? text : L"";
    // FindString matches a prefix, so "Ari" can select "Arial"; FindStringExact needs the whole
    // entry. Both ignore case.
    const int found = exact ? FindStringExact(-1, wanted) : FindString(-1, wanted);
    if (found == CB_ERR) {
        CString current;
        const int selected = GetCurSel();
        if (selected != CB_ERR)
            GetLBText(selected, current);
        else
            GetWindowText(current);
        if (current != wanted) {
            SetCurSel(-1);
            SetWindowText(wanted);
        }
        return;
    }
    if (found != GetCurSel())
        SetCurSel(found);
}
