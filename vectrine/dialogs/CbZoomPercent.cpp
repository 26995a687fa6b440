/*
 * Fills a combo box with percentages and converts between its text and a whole number through the
 * shared measurement functions, so both directions use the same percent format.
 */
#include "dialogs/CbZoomPercent.h"

#include "dialogs/controls/BarComboFont.h"
#include "model/units/Measure.h"

#include <cmath>

IMPLEMENT_DYNAMIC(CCbZoomPercent, CCbBar)

BOOL CCbZoomPercent::Create(UINT id, CWnd* pParent, CPoint at)
{
    if (!CCbBar::Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(at, CSize(65, 200)), pParent, id))
        return FALSE;
    SetFont(GetBarComboFont(), TRUE);
    FillList();
    return TRUE;
}

void CCbZoomPercent::FillList()
{
    for (int percent : { 25, 50, 75, 100, 125, 150, 200 }) {
        CString text;
        FormatMeasurement(text, percent, kUnitPercent);
        AddString(text);
    }
}

void CCbZoomPercent::SetZoom(int percent)
{
    // The focus may be on the combo box or on the edit field inside it; either way the user's text
    // is left alone.
    const HWND focus = ::GetFocus();
    if (focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus)))
        return;
    CString text;
    FormatMeasurement(text, percent, kUnitPercent);
    SelectOrSetText(text, true);
}

bool CCbZoomPercent::GetZoom(int& percent) const
{
    CString text;
    const int selected = GetCurSel();
    // While a selection change is being reported the edit field can still hold the old text, so a
    // selected entry is read from the list.
    if (selected != CB_ERR)
        GetLBText(selected, text);
    else
        GetWindowText(text);
    double value = 0.0;
    // Text that cannot be parsed leaves the caller's value untouched.
    if (!ParseMeasurement(value, text, kUnitPercent))
        return false;
    percent = static_cast<int>(value > 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5));
    return true;
}
