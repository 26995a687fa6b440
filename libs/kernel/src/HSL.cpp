#include "Kernel/HSL.h"

#include <algorithm>
#include <cmath>

namespace Kernel {

namespace {

int RoundToInt(double v)
{
    return int(std::floor(v + 0.5));
}

double HueChannel(double p, double q, double t)
{
    if (t < 0.0)
        t += 1.0;
    if (t > 1.0)
        t -= 1.0;
    if (t < 1.0 / 6.0)
        return p + (q - p) * 6.0 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3.0)
        return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

BYTE ToByte(double unit)
{
    return BYTE(std::clamp(RoundToInt(unit * 255.0), 0, 255));
}

} // namespace

void RGBToHSL(COLORREF colour, int& hue, int& saturation, int& lightness)
{
    const double r = double(colour & 0xFF) / 255.0;
    const double g = double((colour >> 8) & 0xFF) / 255.0;
    const double b = double((colour >> 16) & 0xFF) / 255.0;
    const double high = std::max({ r, g, b });
    const double low = std::min({ r, g, b });
    const double l = (high + low) / 2.0;
    lightness = RoundToInt(l * 255.0);
    if (high == low) {
        hue = 0;
        saturation = 0;
        return;
    }
    const double d = high - low;
    const double s = l > 0.5 ? d / (2.0 - high - low) : d / (high + low);
    double h;
    if (high == r)
        h = (g - b) / d + (g < b ? 6.0 : 0.0);
    else if (high == g)
        h = (b - r) / d + 2.0;
    else
        h = (r - g) / d + 4.0;
    hue = RoundToInt(h * 60.0) % 360;
    saturation = std::clamp(RoundToInt(s * 255.0), 0, 255);
}

COLORREF HSLToRGB(double hue, double saturation, double lightness)
{
    if (!std::isfinite(hue))
        hue = 0.0;
    hue -= std::floor(hue);
    const double s = std::clamp(std::isnan(saturation) ? 0.0 : saturation, 0.0, 1.0);
    const double l = std::clamp(std::isnan(lightness) ? 0.0 : lightness, 0.0, 1.0);
    if (s == 0.0) {
        const BYTE v = ToByte(l);
        return RGB(v, v, v);
    }
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    return RGB(ToByte(HueChannel(p, q, hue + 1.0 / 3.0)), ToByte(HueChannel(p, q, hue)),
               ToByte(HueChannel(p, q, hue - 1.0 / 3.0)));
}

COLORREF HSLToRGB(int hue, int saturation, int lightness)
{
    const int degrees = ((hue % 360) + 360) % 360;
    return HSLToRGB(double(degrees) / 360.0, double(std::clamp(saturation, 0, 255)) / 255.0,
                    double(std::clamp(lightness, 0, 255)) / 255.0);
}

} // namespace Kernel
