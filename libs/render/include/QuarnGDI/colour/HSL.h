// Hue, saturation and lightness of RGB values, as the colour-model controls
// show them: hue in degrees 0 <= h < 360, saturation and lightness 0..1.
// A grey has hue 0 and saturation 0.
#pragma once
#include <windef.h>

namespace QuarnGDI {

struct HSLValue {
    double hue { 0 };
    double saturation { 0 };
    double lightness { 0 };
};

HSLValue RGBToHSL(COLORREF colour);
// Out-of-range values are brought in (the hue wraps, the others clamp);
// each channel is rounded to the nearest integer, halves up.
COLORREF HSLToRGB(const HSLValue &hsl);

}  // namespace QuarnGDI
