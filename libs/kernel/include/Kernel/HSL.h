// Hue, saturation and lightness of a colour. Colours are COLORREF values: red in
// the lowest byte, then green and blue; the high byte of a result is 0.
#pragma once

#include <windef.h>

#include <array>
#include <cstdint>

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

// Colours moved by whole steps of hue (degrees), saturation and lightness:
// the same bytes as HSLToRGB(h + hue, s + saturation, l + lightness) of
// RGBToHSL(colour), from tables (the lightness and saturation of every pair of
// highest and lowest bytes, the hue turn of every degree) and whole-number hue
// arithmetic, without the divisions and calls of the two conversions.
class CHSLShift
{
public:
    CHSLShift(int hue, int saturation, int lightness);

    COLORREF operator()(COLORREF colour) const;

private:
    // For each degree, per output byte (red, green, blue): where the hue lies
    // for that byte (which of the four pieces of the hue curve) and its turn.
    struct Turn
    {
        uint8_t piece[3];
        double t[3];
    };
    int m_hue;
    int m_saturation;
    int m_lightness;
    std::array<Turn, 360> m_turns;
};

} // namespace Kernel
