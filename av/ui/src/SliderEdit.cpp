#include "AVUI/SliderEdit.h"

#include "AVUI/TimeText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace QuarnAV::UI {

namespace {

int PositionOf(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

} // namespace

void CSliderEdit::DoDataExchange(CDataExchange* pDX, UINT editId, UINT sliderId)
{
    m_parent = pDX->m_pDlgWnd;
    if (editId != 0)
        DDX_Text(pDX, editId, m_text);
    DDX_Control(pDX, sliderId, m_slider);
    if (pDX->m_bSaveAndValidate) {
        m_position = m_slider.GetPos();
    } else if (m_position >= 0) {
        m_slider.SetPos(m_position);
        m_slider.Invalidate();
    }
    m_editId = editId;
}

void CSliderEdit::SetRange(double minimum, double maximum, double value, double step, int decimals, bool replace)
{
    if (replace)
        m_ranges.clear();
    AddRange(minimum, maximum, step);
    m_decimals = decimals;
    SetValue(value);
}

void CSliderEdit::AddRange(double minimum, double maximum, double step)
{
    if (step == 0)
        step = maximum - minimum;
    RANGE range { minimum, maximum, step, m_ranges.empty() ? 0 : m_ranges.back().last + 1, 0 };
    range.last = step == 0 ? range.first : range.first + PositionOf((maximum - minimum) / step);
    m_ranges.push_back(range);
    if (m_slider.GetSafeHwnd())
        m_slider.SetRange(0, range.last, FALSE);
}

void CSliderEdit::SetLimits(double minimum, double maximum)
{
    m_limitMinimum = minimum;
    m_limitMaximum = maximum;
    m_limited = true;
}

double CSliderEdit::PosToValue(int position) const
{
    if (m_ranges.empty())
        return 0.0;
    for (const RANGE& range : m_ranges)
        if (range.last >= position)
            return range.minimum + (position - range.first) * range.step;
    return m_ranges.back().maximum;
}

int CSliderEdit::ValueToPos(double value) const
{
    if (m_ranges.empty())
        return 0;
    for (const RANGE& range : m_ranges)
        if (range.maximum >= value)
            return range.step == 0 ? range.first : range.first + PositionOf((value - range.minimum) / range.step);
    return m_ranges.back().last;
}

CString CSliderEdit::FormatValue(double value) const
{
    CString text;
    text.Format(L"%.*f", m_decimals, value);
    return text;
}

void CSliderEdit::SetValue(double value)
{
    const double low = m_limited ? m_limitMinimum : PosToValue(0);
    const double high = m_limited ? m_limitMaximum : PosToValue(GetLastPosition());
    m_value = std::min(high, std::max(low, value));
    m_text = FormatValue(m_value);
    m_position = ValueToPos(m_value);
    if (m_slider.GetSafeHwnd() && m_ranges.size())
        m_slider.SetRange(0, m_ranges.back().last, FALSE);
}

double CSliderEdit::GetValueFromText()
{
    if (!m_text.IsEmpty())
        SetValue(std::wcstod(m_text.GetString(), nullptr));
    return m_value;
}

double CSliderEdit::GetValueFromSlider()
{
    SetValue(PosToValue(m_position));
    return m_value;
}

void CSliderEdit::Enable(bool enable)
{
    if (m_slider.GetSafeHwnd())
        m_slider.EnableWindow(enable);
    if (m_editId != 0 && m_parent)
        if (CWnd* edit = m_parent->GetDlgItem(m_editId))
            edit->EnableWindow(enable);
}

bool CSliderEdit::IsEnabled() const
{
    return m_slider.GetSafeHwnd() && m_slider.IsWindowEnabled();
}

void CTimeCtrl::SetTime(const CTPos& time)
{
    m_time = time;
    if (GetSafeHwnd())
        SetWindowText(FormatTime(time));
}

bool CTimeCtrl::GetTime(CTPos& time) const
{
    CString text;
    GetWindowText(text);
    return StringToTPos(text, time);
}

void CTimeCtrl::OnKillFocus()
{
    CTPos typed;
    if (GetTime(typed))
        m_time = typed;
    SetWindowText(FormatTime(m_time));
}

} // namespace QuarnAV::UI
