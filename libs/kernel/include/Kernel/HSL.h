// Hue, saturation and lightness of a colour. Colours are COLORREF values: red in
// the lowest byte, then green and blue; the high byte of a result is 0.
#pragma once

#include <windef.h>

#include <cstdint>
#include <vector>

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
// RGBToHSL(colour). Whole-number arithmetic stands for the doubles of the two
// conversions: a table gives the lightness and saturation of every pair of
// highest and lowest bytes, a second one the two ends of the result (the
// lowest and highest byte it can have) for every saturation and lightness, and
// each result byte lies between them by a whole number of sixtieths that the
// hue gives; the first two tables are made into one for each shift. Where the exact value is half way between two bytes, and the
// doubles decide, the conversions' own arithmetic is run.
class CHSLShift
{
public:
    CHSLShift(int hue, int saturation, int lightness);

    COLORREF operator()(COLORREF colour) const;

    // Whether this is the shift the constructor makes of these steps.
    bool Is(int hue, int saturation, int lightness) const
    {
        return hue == m_hue && saturation == m_givenSaturation && lightness == m_givenLightness;
    }

    // The same for a run of pixels of bytes blue, green, red and (with four
    // bytes to a pixel) alpha, which is copied. Four bytes to a pixel take the
    // vector units where Kernel::IsAVX2Available or IsSSEAvailable says so; the
    // bytes are the same.
    void ShiftPixels(BYTE* out, const BYTE* in, size_t count, int bytesPerPixel) const;

private:
    COLORREF Converted(COLORREF colour) const;

    int m_hue;
    int m_saturation;
    int m_lightness;
    // The steps as given, before they are held to a whole range.
    int m_givenSaturation;
    int m_givenLightness;
    // The hue offset in 0..359.
    int m_turn;
    // The two ends of the result (see HSL.cpp) for the saturation and lightness
    // of every pair of highest and lowest bytes, shifted, at [high * 256 + low].
    std::vector<uint64_t> m_ends;
};

// The same shift for pictures made afresh each time (the video effect), with
// each byte within 1 of CHSLShift's: a byte exactly half way between two is
// always rounded up here, where CHSLShift runs the conversions' doubles, which
// round some of them down. Every other byte, and every hue (a hue half way
// between two whole degrees goes as RGBToHSL's doubles take it), is the same.
// Its own table holds, in 32 bits for every pair of highest and lowest bytes,
// the lowest and highest value their saturation and lightness give once
// shifted; all the vector paths give the bytes of operator().
class CFastHSLShift
{
public:
    CFastHSLShift(int hue, int saturation, int lightness);

    COLORREF operator()(COLORREF colour) const;

    bool Is(int hue, int saturation, int lightness) const
    {
        return hue == m_hue && saturation == m_givenSaturation && lightness == m_givenLightness;
    }

    // As CHSLShift::ShiftPixels, with AVX-512 as well where
    // Kernel::IsAVX512VBMIAvailable says so.
    void ShiftPixels(BYTE* out, const BYTE* in, size_t count, int bytesPerPixel) const;

private:
    int m_hue;
    int m_givenSaturation;
    int m_givenLightness;
    int m_turn;
    // P | Q << 16 at [high * 256 + low]: the lowest and highest value the
    // shifted saturation and lightness give, in 1/255 of a byte (see HSL.cpp).
    std::vector<uint32_t> m_ends;
};

} // namespace Kernel
