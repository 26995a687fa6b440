/*
 * Splits a screen colour into cyan, magenta, yellow and black amounts and shows one plate's share
 * as a grey. Separate asks GetInk for the amount and inverts it, so full ink is black and no ink
 * is white; with no plate chosen the colour passes unchanged.
 */
#include "QuarnUiGdi/SeparationDrawMode.h"

#include <wingdi.h>

#include <algorithm>

namespace QuarnUiGdi {

CString CSeparationDrawMode::GetName() const
{
    switch (m_plate) {
    case PlateCyan: return L"Cyan";
    case PlateMagenta: return L"Magenta";
    case PlateYellow: return L"Yellow";
    case PlateBlack: return L"Black";
    default: return CString();
    }
}

BYTE CSeparationDrawMode::GetInk(COLORREF colour) const
{
    const int c = 255 - GetRValue(colour), m = 255 - GetGValue(colour), y = 255 - GetBValue(colour);
    // The part common to all three inks moves to black. RGB(200, 100, 50) gives 55, 155, 205 and k
    // = 55, so the plates get cyan 0, magenta 100, yellow 150, black 55.
    const int k = std::min({ c, m, y });
    switch (m_plate) {
    case PlateCyan: return static_cast<BYTE>(c - k);
    case PlateMagenta: return static_cast<BYTE>(m - k);
    case PlateYellow: return static_cast<BYTE>(y - k);
    case PlateBlack: return static_cast<BYTE>(k);
    default: return 0;
    }
}

COLORREF CSeparationDrawMode::Separate(COLORREF colour) const
{
    if (IsNone())
        return colour;
    const BYTE level = static_cast<BYTE>(255 - GetInk(colour));
    return RGB(level, level, level);
}

std::vector<CSeparationDrawMode> CSeparationDrawMode::ProcessPlates()
{
    return { CSeparationDrawMode(PlateCyan), CSeparationDrawMode(PlateMagenta), CSeparationDrawMode(PlateYellow),
             CSeparationDrawMode(PlateBlack) };
}

} // namespace QuarnUiGdi
