#include "Kernel/HSL.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// The piece of the hue curve a turn t (already brought into 0..1) lies on: the
// rising edge, the top, the falling edge, the bottom; the same tests as HueChannel.
uint8_t HuePiece(double t)
{
    if (t < 1.0 / 6.0)
        return 0;
    if (t < 0.5)
        return 1;
    if (t < 2.0 / 3.0)
        return 2;
    return 3;
}

// ToByte without the library's floor: a value that rounds below 0 is 0 either way.
BYTE UnitToByte(double unit)
{
    const double v = unit * 255.0 + 0.5;
    if (!(v >= 1.0))
        return 0;
    return v >= 255.0 ? 255 : BYTE(int(v));
}

// Lightness (low byte) and saturation (high byte) of every pair of highest and
// lowest bytes, at [high * 256 + low], as RGBToHSL gives them.
const std::vector<uint16_t>& LightnessAndSaturation()
{
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> made(65536);
        for (int high = 0; high < 256; ++high)
            for (int low = 0; low <= high; ++low) {
                int h, s, l;
                RGBToHSL(RGB(high, low, low), h, s, l);
                made[size_t(high * 256 + low)] = uint16_t(l | (s << 8));
            }
        return made;
    }();
    return table;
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

CHSLShift::CHSLShift(int hue, int saturation, int lightness)
    : m_hue(hue), m_saturation(saturation), m_lightness(lightness)
{
    LightnessAndSaturation();
    for (int degrees = 0; degrees < 360; ++degrees) {
        const double turn = double(degrees) / 360.0;
        const double t[3] = { turn + 1.0 / 3.0, turn, turn - 1.0 / 3.0 };
        Turn& made = m_turns[size_t(degrees)];
        for (int c = 0; c < 3; ++c) {
            double v = t[c];
            if (v < 0.0)
                v += 1.0;
            if (v > 1.0)
                v -= 1.0;
            made.t[c] = v;
            made.piece[c] = HuePiece(v);
        }
    }
}

COLORREF CHSLShift::operator()(COLORREF colour) const
{
    const int r = int(colour & 0xFF), g = int((colour >> 8) & 0xFF), b = int((colour >> 16) & 0xFF);
    const int high = std::max({ r, g, b }), low = std::min({ r, g, b });
    const uint16_t ls = LightnessAndSaturation()[size_t(high * 256 + low)];
    int hue = 0;
    if (high != low) {
        // Sixty times the hue's sixth, rounded half up as RGBToHSL rounds it; an
        // exact half is left to RGBToHSL, whose sums in doubles decide it.
        const int d = high - low;
        int num, base;
        if (high == r) {
            num = g - b;
            base = g < b ? 360 : 0;
        } else if (high == g) {
            num = b - r;
            base = 120;
        } else {
            num = r - g;
            base = 240;
        }
        const int twice = 120 * num + d;
        if (twice % (2 * d) == 0) {
            int h, s, l;
            RGBToHSL(colour, h, s, l);
            hue = h;
        } else {
            const int q = twice / (2 * d) - (twice < 0 ? 1 : 0);
            hue = (q + base) % 360;
        }
    }
    const int lightness = std::clamp((ls & 0xFF) + m_lightness, 0, 255);
    const int saturation = std::clamp((ls >> 8) + m_saturation, 0, 255);
    const int degrees = (((hue + m_hue) % 360) + 360) % 360;
    const double s = double(saturation) / 255.0;
    const double l = double(lightness) / 255.0;
    if (s == 0.0) {
        const BYTE v = UnitToByte(l);
        return RGB(v, v, v);
    }
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    const Turn& turn = m_turns[size_t(degrees)];
    BYTE out[3];
    for (int c = 0; c < 3; ++c) {
        const double t = turn.t[c];
        double v;
        switch (turn.piece[c]) {
        case 0: v = p + (q - p) * 6.0 * t; break;
        case 1: v = q; break;
        case 2: v = p + (q - p) * (2.0 / 3.0 - t) * 6.0; break;
        default: v = p; break;
        }
        out[c] = UnitToByte(v);
    }
    return RGB(out[0], out[1], out[2]);
}

} // namespace Kernel
