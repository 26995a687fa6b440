#include <QUI/UnitCombo.h>

IMPLEMENT_DYNAMIC(QUIUnitCombo, CComboBox)

void QUIUnitCombo::AddSize(double value)
{
    m_sizes.push_back(value);
    AddString(Format(QCUnit(value, m_min.GetUnit())));
}

CString QUIUnitCombo::GetBoxText() const
{
    // While the list's choice is being reported the edit may not show it yet.
    const int chosen = GetCurSel();
    if (chosen >= 0 && chosen < static_cast<int>(m_sizes.size()))
        return Format(QCUnit(m_sizes[chosen], m_min.GetUnit()));
    CString text;
    GetWindowText(text);
    return text;
}

void QUIUnitCombo::SetBoxText(const CString& text)
{
    SetCurSel(-1);
    SetWindowText(text);
}

BOOL QUIUnitCombo::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Typed text drops the list's choice, so that GetValue reads the text.
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_EDITCHANGE)
        SetCurSel(-1);
    return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}
