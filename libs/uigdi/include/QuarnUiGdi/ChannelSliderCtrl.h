// ChannelSliderCtrl: a colour control of one bar per channel (0..255 each),
// each bar showing what its channel would make of the colour, with a marker
// at the value and the value written beside it. A click or a drag on a bar
// sets that channel; the arrow keys step the focused channel.
#pragma once

#include <QuarnUiGdi/ColourControl.h>

namespace QuarnUiGdi {

class ChannelSliderCtrl : public ColourControl
{
    DECLARE_DYNAMIC(ChannelSliderCtrl)
public:
    void OnDraw(CDC& dc) override;
    bool HandleTab(bool backwards) override;

    virtual int GetChannelCount() const = 0;
    // The channel's value of the colour shown (0 without a colour).
    virtual int GetChannel(int channel) const = 0;
    // The bar of a channel, in client pixels.
    CRect GetBar(int channel) const;
    int GetFocusChannel() const { return m_focus; }

protected:
    virtual LPCTSTR GetChannelLabel(int channel) const = 0;
    // The RGB value the colour would show with the channel at value.
    virtual COLORREF PreviewChannel(int channel, int value) const = 0;
    // Shows a new colour with the channel at value.
    virtual void SetChannel(int channel, int value) = 0;

    bool BeginTrack(CPoint point) override;
    void TrackTo(CPoint point) override;

    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

private:
    int m_track { -1 };
    int m_focus { 0 };
};

} // namespace QuarnUiGdi
