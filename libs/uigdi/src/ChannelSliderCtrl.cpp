/*
 * Draws one horizontal bar per colour channel, with a label, a marker and the value, and changes a
 * channel by mouse or arrow keys. The number of channels, their labels, values and preview colours
 * come from methods such as GetChannel and PreviewChannel, so this code deals just with values
 * from 0 to 255. GetBar fixes the layout for drawing and mouse alike, and BeginTrack chooses the
 * channel that TrackTo then follows.
 */
#include <QuarnUiGdi/ChannelSliderCtrl.h>

#include "PixelBlock.h"

#include <algorithm>
#include <cmath>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(ChannelSliderCtrl, ColourControl)

BEGIN_MESSAGE_MAP(ChannelSliderCtrl, ColourControl)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

namespace {
constexpr int kLabelWidth = 14;
constexpr int kValueWidth = 28;
constexpr int kRowHeight = 22;
constexpr int kBarHeight = 10;
}

CRect ChannelSliderCtrl::GetBar(int channel) const
{
    CRect client;
    GetClientRect(&client);
    const int top = 2 + channel * kRowHeight;
    // The max keeps the bar at least two pixels wide in a window too narrow for label and value.
    return CRect(kLabelWidth, top, std::max(kLabelWidth + 2, client.right - kValueWidth), top + kBarHeight);
}

bool ChannelSliderCtrl::BeginTrack(CPoint point)
{
    for (int i = 0; i < GetChannelCount(); ++i) {
        CRect hit = GetBar(i);
        hit.InflateRect(0, 2, 0, 6);  // the marker under the bar belongs to it
        if (hit.PtInRect(point)) {
            // The clicked channel also becomes the one for the keys, even when there is no colour
            // and tracking is refused.
            m_track = m_focus = i;
            return GetColour() != nullptr;
        }
    }
    return false;
}

void ChannelSliderCtrl::TrackTo(CPoint point)
{
    if (m_track < 0)
        return;
    const CRect bar = GetBar(m_track);
    // Dividing by the width less one lets the last pixel reach 255. On a bar 101 wide, offset 50
    // gives 0.5 and rounds to 128; positions beyond the ends are clamped.
    const double t = double(point.x - bar.left) / std::max(1, bar.Width() - 1);
    SetChannel(m_track, static_cast<int>(std::clamp(std::floor(t * 255 + 0.5), 0.0, 255.0)));
    UpdateWindow();
}

bool ChannelSliderCtrl::HandleTab(bool backwards)
{
    const int next = m_focus + (backwards ? -1 : 1);
    // False at either end tells the caller that there is no further channel to move to.
    if (next < 0 || next >= GetChannelCount())
        return false;
    m_focus = next;
    Invalidate(FALSE);
    return true;
}

void ChannelSliderCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    int step = 0;
    if (key == VK_LEFT || key == VK_DOWN)
        step = -1;
    else if (key == VK_RIGHT || key == VK_UP)
        step = 1;
    if (step == 0 || GetColour() == nullptr) {
        ColourControl::OnKeyDown(key, repeat, flags);
        return;
    }
    SetChannel(m_focus, std::clamp(GetChannel(m_focus) + step, 0, 255));
    NotifyColourChanged();
}

void ChannelSliderCtrl::OnDraw(CDC& dc)
{
    const bool known = GetColour() != nullptr;
    CFont* pOldFont = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(known ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    for (int i = 0; i < GetChannelCount(); ++i) {
        const CRect bar = GetBar(i);
        CRect label(0, bar.top - 2, kLabelWidth, bar.bottom + 2);
        dc.DrawText(GetChannelLabel(i), -1, label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        // The ramp shows what the colour would become at each value of this channel, with the
        // others as they are.
        if (known)
            DrawRamp(dc, bar, [&](double t) { return PreviewChannel(i, static_cast<int>(std::lround(t * 255))); });
        else
            dc.FillSolidRect(bar, ::GetSysColor(COLOR_BTNSHADOW));
        CRect frame(bar);
        frame.InflateRect(1, 1);
        dc.FrameRect(frame, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH))));
        if (!known)
            continue;
        const int value = GetChannel(i);
        DrawMarker(dc, bar.left + static_cast<int>(std::lround(value * (bar.Width() - 1) / 255.0)), bar.bottom + 1);
        CString text;
        text.Format(L"%d", value);
        CRect number(bar.right + 4, bar.top - 3, bar.right + kValueWidth, bar.bottom + 3);
        dc.DrawText(text, -1, number, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
    dc.SelectObject(pOldFont);
}

} // namespace QuarnUiGdi
