/*
 * Draws a trackbar in its own style, turns mouse and key input into position changes, and pairs
 * such a slider with a text field for the same number. CSliderCtrlEx sets its position first and
 * then reports to the parent with WM_HSCROLL; the reflected message reaches HScroll and the buddy
 * controller. CSliderEdit keeps a value, its text and a slider position in step through a table of
 * ranges. Its DoDataExchange carries only text and position, so after a save the caller uses
 * GetValueFromText or GetValueFromSlider to get the number. CTimeCtrl remembers the last readable
 * time of its edit box.
 */
#include "AVUI/SliderEdit.h"

#include "AVUI/TimeText.h"

#include <QUI/MemoryDC.h>

#include <afxcmd.h>
#include <vnselfdrawn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace QuarnAV::UI {

namespace {

// Halves go up, below zero too: 2.5 gives 3 and -2.5 gives -2.
int PositionOf(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

// The unit the slider's buddy values are given in: plain positions.
const QCUnit::UnitId kPositionUnit(QCUnit::DocUnits, 1.0);

} // namespace

// ---------------------------------------------------------------------------
// CSliderCtrlEx

BEGIN_MESSAGE_MAP(CSliderCtrlEx, CSliderCtrl)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_TIMER()
    ON_WM_HSCROLL_REFLECT()
END_MESSAGE_MAP()

void CSliderCtrlEx::PreSubclassWindow()
{
    CSliderCtrl::PreSubclassWindow();
    ::VnSetSelfDrawn(m_hWnd, TRUE);
}

void CSliderCtrlEx::SetBuddyValue(const QCUnit& value)
{
    SetPos(static_cast<int>(value.GetValue()));
    Invalidate();
}

QCUnit CSliderCtrlEx::GetBuddyMinimum() const
{
    return QCUnit(GetRangeMin(), kPositionUnit);
}

QCUnit CSliderCtrlEx::GetBuddyMaximum() const
{
    return QCUnit(GetRangeMax(), kPositionUnit);
}

QCUnit CSliderCtrlEx::GetBuddyValue() const
{
    QCUnit value;
    value.SetValue(GetPos());
    return value;
}

// Maps x linearly along the channel. With a range of 0 to 100 and a channel 200 wide starting at
// 10, x = 60 gives 100 * 50 / 200 = 25. A point beyond the channel gives a position outside the
// range, which the trackbar limits when it is set.
int CSliderCtrlEx::PositionFromPoint(CPoint point) const
{
    CRect channel;
    GetChannelRect(&channel);
    const int minimum = GetRangeMin(), maximum = GetRangeMax();
    if (channel.Width() <= 0)
        return minimum;
    const double at = double(maximum - minimum) * (point.x - channel.left) / channel.Width() + minimum;
    return PositionOf(at);
}

// Replaces the trackbar's own message for input that the handlers do not pass to Default. wParam
// has room for 16 bits of the position, so a receiver that needs more must ask the control in
// lParam.
void CSliderCtrlEx::Notify(UINT code)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(GetPos())), reinterpret_cast<LPARAM>(m_hWnd));
}

void CSliderCtrlEx::OnPaint()
{
    // Every paint draws all of the control: the thumb's old place with it.
    Invalidate(FALSE);
    // The constructor calls BeginPaint, which fixes the clip region, so the Invalidate has to come
    // before it.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    QUIMemoryDC memory(&dc, client);
    Draw(memory);
}

void CSliderCtrlEx::Draw(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));

    CRect channel;
    GetChannelRect(&channel);
    channel.top = client.top;
    channel.bottom = client.top + 3;
    dc.Draw3dRect(&channel, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));

    CRect thumb;
    GetThumbRect(&thumb);
    thumb.InflateRect(4, 0);
    thumb.bottom = client.bottom;
    if (IsWindowEnabled()) {
        const int d = thumb.Width() / 2;
        // A five-sided thumb with its tip at the top. Using left + 2 * d for the right side keeps
        // both slopes equal: a width of 19 gives d = 9 and a right side at left + 18.
        const POINT outline[] = { { thumb.left + d, thumb.top }, { thumb.left, thumb.top + d },
                                  { thumb.left, thumb.bottom - 1 }, { thumb.left + 2 * d, thumb.bottom - 1 },
                                  { thumb.left + 2 * d, thumb.top + d }, { thumb.left + d, thumb.top } };
        CPen black(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* old = dc.SelectObject(&black);
        dc.Polyline(outline, 6);
        dc.SelectObject(old);
    }
    thumb.DeflateRect(1, 1);
    const int f = thumb.Width() / 2;
    // Polyline leaves out its last point, so this line runs one pixel past the lower left corner
    // to include it, and the shaded line can end on the tip drawn here.
    const POINT lit[] = { { thumb.left + f, thumb.top }, { thumb.left, thumb.top + f },
                          { thumb.left, thumb.bottom - 1 }, { thumb.left + 1, thumb.bottom - 1 } };
    const POINT shaded[] = { { thumb.left + 1, thumb.bottom - 1 }, { thumb.left + 2 * f, thumb.bottom - 1 },
                             { thumb.left + 2 * f, thumb.top + f }, { thumb.left + f, thumb.top } };
    CPen highlight(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* old = dc.SelectObject(&highlight);
    dc.Polyline(lit, 4);
    dc.SelectObject(&shadow);
    dc.Polyline(shaded, 4);
    dc.SelectObject(old);

    if (GetFocus() == this)
        dc.DrawFocusRect(&client);
}

BOOL CSliderCtrlEx::OnEraseBkgnd(CDC*)
{
    // Draw fills the whole client area, so erasing first would only add flicker.
    return TRUE;
}

void CSliderCtrlEx::OnLButtonDown(UINT, CPoint point)
{
    if (GetFocus() != this) {
        SetFocus();
        Invalidate();
    }
    if (m_dragging)
        return;
    m_dragging = true;
    // The capture keeps moves and the release coming here when the pointer leaves the control.
    SetCapture();
    SetPos(PositionFromPoint(point));
    Invalidate();
    Notify(TB_THUMBTRACK);
    Invalidate();
}

void CSliderCtrlEx::OnMouseMove(UINT, CPoint point)
{
    if (m_dragging) {
        SetPos(PositionFromPoint(point));
        Invalidate();
        Notify(TB_THUMBTRACK);
    } else {
        Default();
    }
    Invalidate();
}

void CSliderCtrlEx::OnLButtonUp(UINT, CPoint)
{
    if (!m_dragging) {
        Default();
        return;
    }
    // The drag is ended before the parent is told, so its handlers run without the capture. The
    // position reported is that of the last move; the release point is not used.
    m_dragging = false;
    ReleaseCapture();
    Notify(TB_THUMBTRACK);
    Notify(TB_THUMBPOSITION);
}

// Steps are cut off at the ends of the range: at 95 of 100 with a page of 10, Page Down gives 100.
// Page keys send the same codes as the arrows, so the parent cannot tell them apart by code.
void CSliderCtrlEx::OnKeyDown(UINT key, UINT, UINT)
{
    const int minimum = GetRangeMin(), maximum = GetRangeMax(), position = GetPos();
    int moved;
    UINT code;
    switch (key) {
    case VK_PRIOR: moved = std::max(minimum, position - GetPageSize()); code = TB_LINEUP; break;
    case VK_NEXT: moved = std::min(maximum, position + GetPageSize()); code = TB_LINEDOWN; break;
    case VK_LEFT:
    case VK_UP: moved = std::max(minimum, position - GetLineSize()); code = TB_LINEUP; break;
    case VK_RIGHT:
    case VK_DOWN: moved = std::min(maximum, position + GetLineSize()); code = TB_LINEDOWN; break;
    case VK_HOME: moved = minimum; code = TB_THUMBPOSITION; break;
    case VK_END: moved = maximum; code = TB_THUMBPOSITION; break;
    default:
        Default();
        return;
    }
    SetPos(moved);
    Invalidate();
    Notify(code);
}

// The keys must match those in OnKeyDown, so that each move made there is closed with TB_ENDTRACK.
void CSliderCtrlEx::OnKeyUp(UINT key, UINT, UINT)
{
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        Notify(TB_ENDTRACK);
        break;
    default:
        Default();
        break;
    }
}

void CSliderCtrlEx::OnTimer(UINT_PTR)
{
    Default();
    Invalidate();
}

void CSliderCtrlEx::HScroll(UINT, UINT)
{
    // The position is read from the control because the message's own copy is cut to 16 bits.
    if (QUIBuddyController* controller = GetBuddyController())
        controller->ValueChanged(QCUnit(GetPos(), kPositionUnit), this);
}

// ---------------------------------------------------------------------------
// CSliderEdit

void CSliderEdit::DoDataExchange(CDataExchange* pDX, UINT editId, UINT sliderId)
{
    // Enable needs the parent and the edit's id, so it cannot reach the edit field before the
    // first exchange.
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
    // Comes last because it clamps against the new table and formats with m_decimals.
    SetValue(value);
}

// Gives the range the positions after those of the range before it. 0 to 10 by 2 takes positions 0
// to 5, and 10 to 100 by 10 then takes 6 to 15. Ranges must be added in rising order, since the
// lookups stop at the first one that reaches far enough. A zero step makes the span a single step.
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
    // These replace the ends of the ranges as bounds, from the next SetValue on; the present value
    // is not clamped again.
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

// Finds the nearest position. With the ranges 0 to 10 by 2 and 10 to 100 by 10, 34 gives 6 + 2 =
// 8. The shared value 10 belongs to the first range, position 5, though position 6 stands for it
// too.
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
    // The value is not rounded to a step: 34 stays 34 while its position may stand for 30. The
    // thumb itself moves only at the next DoDataExchange.
    m_value = std::min(high, std::max(low, value));
    m_text = FormatValue(m_value);
    m_position = ValueToPos(m_value);
    if (m_slider.GetSafeHwnd() && m_ranges.size())
        m_slider.SetRange(0, m_ranges.back().last, FALSE);
}

double CSliderEdit::GetValueFromText()
{
    // Empty text keeps the present value. Text with no leading number reads as 0 and is then
    // clamped.
    if (!m_text.IsEmpty())
        SetValue(std::wcstod(m_text.GetString(), nullptr));
    return m_value;
}

double CSliderEdit::GetValueFromSlider()
{
    // Uses the position stored by the last exchange, not the control's present one.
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
    // Unreadable text is replaced by the last good time, and readable text is rewritten in the
    // standard form.
    if (GetTime(typed))
        m_time = typed;
    SetWindowText(FormatTime(m_time));
}

} // namespace QuarnAV::UI
