// Pure functions on packed colours (red in the low byte): brighten, tint
// towards white, shade towards black, mix, and red-green-blue to the hue,
// luminance and saturation scale of the colour dialog (hue 0..239,
// saturation and luminance 0..240). Also the names of the special colour keys.
#pragma once

#include <afxstr.h>
#include <windef.h>

COLORREF AdjustBrightness(COLORREF colour, int amount, int range);
COLORREF TintColour(COLORREF colour, int numerator, int denominator);
COLORREF ShadeColour(COLORREF colour, int numerator, int denominator);
COLORREF MixColours(COLORREF from, COLORREF to, int numerator, int denominator);
void RgbToHls(int& hue, int& saturation, int& luminance, int red, int green, int blue);

struct CSpecialColour
{
    int key;
    UINT nameId;
};
// The row of a special key (-2 clear, -3 original, -4 registration); null for others.
const CSpecialColour* FindSpecialColour(int key);
CString LoadSpecialColourName(const CSpecialColour& row);
