#include "QUI/UnitEditSpin.h"

#include <commctrl.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(QUIUnitEditSpin, CEdit)

QUIUnitEditSpin::~QUIUnitEditSpin() = default;

void QUIUnitEditSpin::EnsureSpin()
{
    if (!m_hWnd || m_spin.GetSafeHwnd())
        return;
    CWnd* pParent = GetParent();
    if (!pParent)
        return;
    // Right of the edit (the up-down takes its room from the edit), stepping
    // the edit's text as a number without separators.
    const DWORD style = WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
    CRect edit;
    GetWindowRect(&edit);
    const int width = std::max(12, static_cast<int>(edit.Height()) * 3 / 4);
    if (!m_spin.Create(style, CRect(0, 0, width, edit.Height()), pParent, 0xFFFF))
        return;
    m_spin.SetBuddy(this);
    m_spin.SetRange32(m_nMin, m_nMax);
    // Tab order: right after the edit.
    m_spin.SetWindowPos(this, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void QUIUnitEditSpin::SetRange(int minimum, int maximum)
{
    m_nMin = std::min(minimum, maximum);
    m_nMax = std::max(minimum, maximum);
    EnsureSpin();
    if (m_spin.GetSafeHwnd())
        m_spin.SetRange32(m_nMin, m_nMax);
}

void AFXAPI DDX_Unit_Control(CDataExchange* pDX, int nIDC, QUIUnitEditSpin& control, int& value, int minimum,
                             int maximum)
{
    DDX_Control(pDX, nIDC, control);
    if (!control.GetSafeHwnd())
        return;
    if (!pDX->m_bSaveAndValidate) {
        control.SetRange(minimum, maximum);
        DDX_Text(pDX, nIDC, value);
        if (control.GetSpin().GetSafeHwnd())
            control.GetSpin().SetPos32(value);
        return;
    }
    int typed = value;
    DDX_Text(pDX, nIDC, typed);
    DDV_MinMaxInt(pDX, typed, minimum, maximum);
    value = typed;
}
