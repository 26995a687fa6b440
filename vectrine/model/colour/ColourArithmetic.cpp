/*
 * Changes colours one channel at a time: a colour is unpacked, a formula runs on red, green and
 * blue alike, and PackColour joins the results. The functions keep no state. Most scaling goes
 * through MulDiv, which rounds to the nearest integer, while AdjustBrightness uses plain division
 * and drops the fraction.
 */
#include "model/colour/ColourArithmetic.h"

#include "Vectrine/TextRes.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace {

int ColourRed(COLORREF c) { return int(c & 0xFF); }
int ColourGreen(COLORREF c) { return int((c >> 8) & 0xFF); }
int ColourBlue(COLORREF c) { return int((c >> 16) & 0xFF); }
COLORREF PackColour(int r, int g, int b, COLORREF top)
{
    // Channels are masked, not clamped, so 256 would wrap to 0; callers must stay within 0 to 255.
    // The high byte comes from top.
    return (COLORREF(r) & 0xFF) | ((COLORREF(g) & 0xFF) << 8) | ((COLORREF(b) & 0xFF) << 16) | (top & 0xFF000000u);
}

const CSpecialColour kSpecialColours[] = {
    { -2, IDS_COLOUR_CLEAR },
    { -3, IDS_COLOUR_ORIGINAL },
    { -4, IDS_COLOUR_REGISTRATION },
};

} // namespace

COLORREF AdjustBrightness(COLORREF colour, int amount, int range)
{
    if (amount == 0 || range == 0)
        return colour;
    // An amount of 20 in a range of 100 gives 20 x 255 / 100 = 51 to add to each channel. The
    // product is formed in 64 bits so that a large amount does not overflow.
    const int delta = int((long long)std::abs(amount) * 255 / range);
    const int signedDelta = amount > 0 ? delta : -delta;
    auto channel = [&](int c) { return std::clamp(c + signedDelta, 0, 255); };
    return PackColour(channel(ColourRed(colour)), channel(ColourGreen(colour)), channel(ColourBlue(colour)), 0);
}

COLORREF TintColour(COLORREF colour, int numerator, int denominator)
{
    if (numerator == denominator)
        return colour;
    // The distance to white is scaled: channel 55 at 1/2 becomes 255 - 100 = 155, and a numerator
    // of 0 gives white.
    auto channel = [&](int c) { return 255 + MulDiv(c - 255, numerator, denominator); };
    return PackColour(channel(ColourRed(colour)), channel(ColourGreen(colour)), channel(ColourBlue(colour)), colour);
}

COLORREF ShadeColour(COLORREF colour, int numerator, int denominator)
{
    if (numerator == 100)
        return colour;
    auto channel = [&](int c) { return MulDiv(c, numerator, denominator); };
    return PackColour(channel(ColourRed(colour)), channel(ColourGreen(colour)), channel(ColourBlue(colour)), colour);
}

COLORREF MixColours(COLORREF from, COLORREF to, int numerator, int denominator)
{
    // From 100 to 200 at 1/4 gives 125; a numerator of 0 gives the first colour.
    auto channel = [&](int a, int b) { return a + MulDiv(b - a, numerator, denominator); };
    return PackColour(channel(ColourRed(from), ColourRed(to)), channel(ColourGreen(from), ColourGreen(to)), channel(ColourBlue(from), ColourBlue(to)), from);
}

void RgbToHls(int& hue, int& saturation, int& luminance, int red, int green, int blue)
{
    hue = saturation = 0;
    const int M = std::max({ red, green, blue });
    const int m = std::min({ red, green, blue });
    luminance = MulDiv(M + m, 240, 510);
    // Greys leave with hue and saturation 0. This also keeps the divisors below from being zero.
    if (luminance == 0 || M == m)
        return;
    const int delta = M - m;
    saturation = luminance > 120 ? MulDiv(delta, 240, 510 - M - m) : MulDiv(delta, 240, M + m);
    const int r = MulDiv(M - red, 1000, delta);
    const int g = MulDiv(M - green, 1000, delta);
    const int b = MulDiv(M - blue, 1000, delta);
    // h runs over the colour circle in thousandths of a sixth, 0 to 6000. For (255, 128, 0), g is
    // 498, so h is 1000 - 498 = 502 and the hue 20.
    int h;
    if (red == M)
        h = green == m ? 5000 + b : 1000 - g;
    else if (green == M)
        h = blue == m ? 1000 + r : 3000 - b;
    else
        h = red == m ? 3000 + g : 5000 - r;
    hue = MulDiv(h, 239, 6000);
}

const CSpecialColour* FindSpecialColour(int key)
{
    for (const CSpecialColour& row : kSpecialColours)
        if (row.key == key)
            return &row;
    return nullptr;
}

CString LoadSpecialColourName(const CSpecialColour& row)
{
    CString name;
    name.LoadString(row.nameId);
    return name;
}
