/*
 * Joins a number box, a spin button and a slider in one window around a single value, m_value.
 * WindowProc routes the children's messages to CommitEdit, OnSpin or OnSliderMoved; an accepted
 * input clears the indeterminate state, is clamped, shown in all parts by ShowValue and then
 * reported to the parent with a code for its source. SetValue, SetRange and SetIndeterminate
 * update the display without a report.
 */
#include <QUI/SpinEditSlider.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

IMPLEMENT_DYNAMIC(QUISpinEditSlider, CWnd)

namespace {

enum ChildId : UINT { IdEdit = 1, IdSpin = 2, IdSlider = 3 };
constexpr int kSpinWidth = 16;

} // namespace

QUISpinEditSlider::QUISpinEditSlider() = default;

QUISpinEditSlider::~QUISpinEditSlider() = default;

BOOL QUISpinEditSlider::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CWnd::CreateEx(0, AfxRegisterWndClass(0), L"", dwStyle | WS_CHILD, rect, pParentWnd, nID))
        return FALSE;
    const CRect all(0, 0, rect.right - rect.left, rect.bottom - rect.top);
    // The number takes the left third, the slider the rest.
    const int editWidth = std::max(40, static_cast<int>(all.Width() / 3));
    if (!m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 0, editWidth, all.Height()), this,
                       IdEdit) ||
        !m_spin.Create(WS_CHILD | WS_VISIBLE, CRect(editWidth, 0, editWidth + kSpinWidth, all.Height()), this, IdSpin) ||
        !m_slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_NOTICKS,
                         CRect(editWidth + kSpinWidth, 0, all.right, all.Height()), this, IdSlider))
        return FALSE;
    // One step either way from the resting position 0 is all the spin needs, as only its direction
    // is used.
    m_spin.SetRange32(-1, 1);
    m_slider.SetRange(0, kSliderSteps);
    ShowValue();
    return TRUE;
}

void QUISpinEditSlider::SetRange(double minimum, double maximum, double step)
{
    // A bad range is dropped whole and the old limits stay, whereas a bad step below only falls
    // back to 1.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || maximum < minimum)
        return;
    m_min = minimum;
    m_max = maximum;
    m_step = std::isfinite(step) && step > 0 ? step : 1.0;
    m_value = Clamp(m_value);
    ShowValue();
}

double QUISpinEditSlider::Clamp(double value) const
{
    // NaN would pass through std::clamp, because every comparison with it is false. Infinities
    // also end at the minimum here, not at the nearer limit.
    if (!std::isfinite(value))
        return m_min;
    return std::clamp(value, m_min, m_max);
}

void QUISpinEditSlider::SetValue(double value)
{
    m_indeterminate = false;
    m_value = Clamp(value);
    ShowValue();
}

void QUISpinEditSlider::SetIndeterminate()
{
    m_indeterminate = true;
    ShowValue();
}

bool QUISpinEditSlider::HasEditFocus() const
{
    return m_edit.m_hWnd && ::GetFocus() == m_edit.m_hWnd;
}

void QUISpinEditSlider::ShowValue()
{
    if (!m_hWnd)
        return;
    // Stops WindowProc from treating an EN_KILLFOCUS that arrives during the update as a commit by
    // the user.
    m_showing = true;
    CString text;
    if (!m_indeterminate)
        text.Format(L"%.*f", m_decimals, m_value);
    m_edit.SetWindowText(text);
    const double span = m_max - m_min;
    // With limits 0 and 50, a value of 20 sits at 0.4 of kSliderSteps. Equal limits would divide
    // by zero, so the slider then rests at 0.
    m_slider.SetPos(span > 0 ? static_cast<int>(std::lround((m_value - m_min) / span * kSliderSteps)) : 0);
    m_showing = false;
}

void QUISpinEditSlider::Notify(UINT code)
{
    // Callers store and show the value first: SendMessage runs the parent's handler before it
    // returns, and that handler may read the value.
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}

void QUISpinEditSlider::OnSliderMoved(int position)
{
    position = std::clamp(position, 0, kSliderSteps);
    m_indeterminate = false;
    // The reverse of the mapping in ShowValue: with limits 0 and 50, half of kSliderSteps gives
    // 25.
    m_value = Clamp(m_min + (m_max - m_min) * position / kSliderSteps);
    ShowValue();
    Notify(QUI_SES_SLIDER);
}

void QUISpinEditSlider::OnSpin(int steps)
{
    if (steps == 0)
        return;
    m_indeterminate = false;
    // With a step of 0.5, one step down from 2 gives 1.5; past a limit the value stays at the
    // limit.
    m_value = Clamp(m_value + steps * m_step);
    ShowValue();
    Notify(QUI_SES_SPIN);
}

BOOL QUISpinEditSlider::CommitEdit()
{
    CString text;
    m_edit.GetWindowText(text);
    const wchar_t* start = text.GetString();
    wchar_t* end = nullptr;
    const double value = std::wcstod(start, &end);
    while (end && std::iswspace(*end))
        ++end;
    // Trailing spaces are allowed but no other text: "12 " commits 12, while "12px" is refused and
    // the box goes back to the stored value.
    if (end == start || !end || *end || !std::isfinite(value)) {
        // An empty box that showed no value still shows none.
        ShowValue();
        return FALSE;
    }
    m_indeterminate = false;
    m_value = Clamp(value);
    ShowValue();
    Notify(QUI_SES_EDIT);
    return TRUE;
}

LRESULT QUISpinEditSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lParam) == m_slider.m_hWnd) {
            // True only for a thumb drag in progress; any other scroll code clears it. It is set
            // before OnSliderMoved, so it is already current while the parent handles the
            // notification.
            m_tracking = LOWORD(wParam) == TB_THUMBTRACK;
            OnSliderMoved(m_slider.GetPos());
            return 0;
        }
        break;
    case WM_VSCROLL:
        if (reinterpret_cast<HWND>(lParam) == m_spin.m_hWnd) {
            // The spin sits at 0: its position says which way it went.
            const int pos = static_cast<short>(LOWORD(m_spin.GetPos()));
            // Back to the middle, so that the next click again reads as one step from 0.
            m_spin.SetPos(0);
            OnSpin(pos);
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->hwndFrom == m_spin.m_hWnd && header->code == UDN_DELTAPOS) {
            const auto* delta = reinterpret_cast<const NMUPDOWN*>(lParam);
            // Only the sign is used, so an accelerated delta of 5 still moves the value by one
            // step.
            OnSpin(delta->iDelta > 0 ? 1 : delta->iDelta < 0 ? -1 : 0);
            return 1;  // the spin keeps its own position
        }
        break;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IdEdit && HIWORD(wParam) == EN_KILLFOCUS && !m_showing) {
            CommitEdit();
            return 0;
        }
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
