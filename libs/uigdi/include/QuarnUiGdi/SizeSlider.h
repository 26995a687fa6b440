// CSizeSlider: the slider of line weights and brush sizes: a slider of value
// runs that draws, under its channel, a wedge growing with the value.
#pragma once

#include <QUI/SliderCtrl.h>

namespace QuarnUiGdi {

class CSizeSlider : public QUISliderCtrl
{
    DECLARE_DYNAMIC(CSizeSlider)
public:
    CSizeSlider() = default;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace QuarnUiGdi
