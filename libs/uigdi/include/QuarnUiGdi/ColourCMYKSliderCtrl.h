// ColourCMYKSliderCtrl: cyan, magenta, yellow and black bars; shows any
// colour by its inks and makes CMYK colours.
#pragma once

#include <QuarnUiGdi/ChannelSliderCtrl.h>

namespace QuarnUiGdi {

class ColourCMYKSliderCtrl : public ChannelSliderCtrl
{
    DECLARE_DYNAMIC(ColourCMYKSliderCtrl)
public:
    // The flag asks for the percentages in place of 0..255 in the numbers.
    explicit ColourCMYKSliderCtrl(bool percent = false) : m_percent(percent) {}

    int GetChannelCount() const override { return 4; }
    int GetChannel(int channel) const override;

protected:
    LPCTSTR GetChannelLabel(int channel) const override;
    COLORREF PreviewChannel(int channel, int value) const override;
    void SetChannel(int channel, int value) override;

private:
    // Cyan in the low byte, then magenta, yellow and black.
    DWORD GetInks() const;

    bool m_percent;
};

} // namespace QuarnUiGdi
