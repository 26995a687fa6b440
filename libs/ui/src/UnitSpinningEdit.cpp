/*
 * Pairs an edit box with a spinner placed at its right side and supplies the box text that
 * QUIUnitCtrl formats and parses. The spinner is a sibling window under the same parent, so
 * WindowProc makes it follow the edit when that moves, is shown or is hidden. Step turns a count
 * of steps into a new value.
 */
#include <QUI/UnitSpinningEdit.h>

IMPLEMENT_DYNAMIC(QUIUnitSpinningEdit, CEdit)

namespace {
constexpr int kUnitEditSpinWidth = 14;
}

QUIUnitSpinningEdit::~QUIUnitSpinningEdit()
{
    // The spinner is a child of the parent window, so it does not go away with the edit's window.
    if (m_spin.GetSafeHwnd() != nullptr)
        m_spin.DestroyWindow();
}

// The spinner takes id + 1, so the parent must keep that id free. It copies the edit's WS_VISIBLE
// bit so both start out alike.
BOOL QUIUnitSpinningEdit::CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* pParent, UINT id)
{
    if (!CWnd::CreateEx(exStyle, L"EDIT", nullptr, style, rect, pParent, id))
        return FALSE;
    // The spinner counts -1..1 around 0; each report is one step.
    if (!m_spin.Create(WS_CHILD | (style & WS_VISIBLE) | UDS_ARROWKEYS, CRect(0, 0, kUnitEditSpinWidth, 20), pParent, id + 1))
        return FALSE;
    m_spin.SetRange32(-1000000, 1000000);
    m_spin.SetPos32(0);
    PlaceSpin();
    return TRUE;
}

void QUIUnitSpinningEdit::SetRange(double minimum, double maximum)
{
    Setup(QCUnit(minimum, m_display), QCUnit(maximum, m_display), QCUnit(1, m_display));
}

void QUIUnitSpinningEdit::SetOutputUnit(int unit)
{
    m_display = QCUnit::UnitId(unit);
    // The numbers are kept and only their unit changes: a range of 0 to 100 stays 0 to 100 in the
    // new unit.
    Setup(QCUnit(m_min.GetValue(), m_display), QCUnit(m_max.GetValue(), m_display), QCUnit(m_step.GetValue(), m_display));
}

void QUIUnitSpinningEdit::SetValue(const QCUnit& value, bool redraw)
{
    // A box of plain numbers (a mitre limit) takes any value as its number.
    const bool plain = !QCUnit::IsLength(m_display.m_unit) && !QCUnit::IsAngle(m_display.m_unit);
    QUIUnitCtrl::SetValue(plain ? QCUnit(value.GetValue(), m_display) : value);
    if (redraw)
        Invalidate(FALSE);
}

void QUIUnitSpinningEdit::Step(int steps)
{
    // Starts from the box's current text, so a number just typed counts. With a maximum of 10 and
    // a step of 1, one step up from 9.5 gives 10.5, which is clamped to 10.
    const QCUnit now = GetValue();
    QUIUnitCtrl::SetValue(QCUnit(now.GetValue() + steps * m_step.GetValue(), now.GetUnit()));
}

CString QUIUnitSpinningEdit::GetBoxText() const
{
    CString text;
    GetWindowText(text);
    return text;
}

void QUIUnitSpinningEdit::SetBoxText(const CString& text)
{
    SetWindowText(text);
}

void QUIUnitSpinningEdit::PlaceSpin()
{
    if (m_spin.GetSafeHwnd() == nullptr || GetParent() == nullptr)
        return;
    CRect box;
    GetWindowRect(&box);
    // A child window is positioned in its parent's client coordinates, while GetWindowRect answers
    // in screen coordinates.
    GetParent()->ScreenToClient(&box);
    m_spin.SetWindowPos(nullptr, box.right, box.top, kUnitEditSpinWidth, box.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT QUIUnitSpinningEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            // Enter goes to the parent as a QUI_UE_RETURN notification and never reaches the edit
            // itself.
            GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), QUI_UE_RETURN), reinterpret_cast<LPARAM>(m_hWnd));
            return 0;
        }
        break;
    case WM_SHOWWINDOW:
        if (m_spin.GetSafeHwnd() != nullptr)
            m_spin.ShowWindow(wParam ? SW_SHOWNA : SW_HIDE);
        break;
    default:
        break;
    }
    const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
    // Runs after the edit has handled its own move or resize, so the spinner is placed against the
    // new rectangle.
    if (message == WM_WINDOWPOSCHANGED)
        PlaceSpin();
    return result;
}
