// Hue, saturation and lightness of a colour. Colours are COLORREF values: red in
// the lowest byte, then green and blue; the high byte of a result is 0.
#pragma once

#include <windef.h>

namespace Kernel {

// Hue in whole degrees 0 to 359, saturation and lightness 0 to 255 (rounded).
// A grey has hue 0 and saturation 0.
void RGBToHSL(COLORREF colour, int& hue, int& saturation, int& lightness);
// The inverse: the hue in degrees is taken modulo 360 (so any integer, below 0
// or past a turn, is a hue); saturation and lightness are limited to 0..255.
COLORREF HSLToRGB(int hue, int saturation, int lightness);
// The same with each value a fraction 0 to 1: the hue in turns, taken modulo 1;
// saturation and lightness limited to 0..1.
COLORREF HSLToRGB(double hue, double saturation, double lightness);

} // namespace Kernel
