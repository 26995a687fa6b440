// ColourRGBSliderCtrl: red, green and blue bars; shows and makes RGB colours.
#pragma once

#include <QuarnUiGdi/ChannelSliderCtrl.h>

namespace QuarnUiGdi {

class ColourRGBSliderCtrl : public ChannelSliderCtrl
{
    DECLARE_DYNAMIC(ColourRGBSliderCtrl)
public:
    ColourRGBSliderCtrl() = default;

    int GetChannelCount() const override { return 3; }
    int GetChannel(int channel) const override;

protected:
    LPCTSTR GetChannelLabel(int channel) const override;
    COLORREF PreviewChannel(int channel, int value) const override;
    void SetChannel(int channel, int value) override;
};

} // namespace QuarnUiGdi
