/*
 * Converts between 8-bit RGB and HSL, with hue in degrees from 0 up to but not including 360 and
 * saturation and lightness from 0 to 1. The way back wraps the hue, clamps the other two and takes
 * non-finite numbers as 0.
 */
#include <QuarnGDI/colour/HSL.h>

#include <algorithm>
#include <cmath>

namespace QuarnGDI {

HSLValue RGBToHSL(COLORREF colour)
{
    const double r = GetRValue(colour) / 255.0;
    const double g = GetGValue(colour) / 255.0;
    const double b = GetBValue(colour) / 255.0;
    const double hi = std::max({ r, g, b });
    const double lo = std::min({ r, g, b });
    HSLValue hsl;
    hsl.lightness = (hi + lo) / 2;
    const double range = hi - lo;
    // Greys stop here with the hue and saturation HSLValue starts with. Black and white are among
    // them, so the divisor below is not zero.
    if (range <= 0)
        return hsl;
    hsl.saturation = range / (1 - std::fabs(2 * hsl.lightness - 1));
    double hue;
    // The red sector can come out negative: RGB(255, 0, 128) gives about -0.5, so -30 degrees,
    // wrapped to 330.
    if (hi == r)
        hue = std::fmod((g - b) / range, 6.0);
    else if (hi == g)
        hue = (b - r) / range + 2;
    else
        hue = (r - g) / range + 4;
    hue *= 60;
    if (hue < 0)
        hue += 360;
    // Adding 360 to a tiny negative hue can round to exactly 360.
    hsl.hue = hue >= 360 ? 0 : hue;
    hsl.saturation = std::clamp(hsl.saturation, 0.0, 1.0);
    return hsl;
}

COLORREF HSLToRGB(const HSLValue &value)
{
    double hue = std::isfinite(value.hue) ? std::fmod(value.hue, 360.0) : 0;
    if (hue < 0)
        hue += 360;
    const double s = std::isfinite(value.saturation) ? std::clamp(value.saturation, 0.0, 1.0) : 0;
    const double l = std::isfinite(value.lightness) ? std::clamp(value.lightness, 0.0, 1.0) : 0;
    const double c = (1 - std::fabs(2 * l - 1)) * s;
    const double h = hue / 60;
    const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    const double m = l - c / 2;
    auto channel = [m](double v) { return static_cast<BYTE>(std::clamp(std::floor((v + m) * 255 + 0.5), 0.0, 255.0)); };
    return RGB(channel(r), channel(g), channel(b));
}

}  // namespace QuarnGDI
