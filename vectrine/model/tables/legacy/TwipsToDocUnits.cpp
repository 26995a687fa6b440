/*
 * Converts points and rectangles coordinate by coordinate from twips to document units.
 */
#include "model/tables/legacy/TwipsToDocUnits.h"

#include <windows.h>

namespace {

int TwipsToUnits(int twips)
{
    // MulDiv multiplies in 64 bits, so only the result must fit: 1440 gives 72000, overflow gives
    // -1.
    return MulDiv(twips, 72000, 1440);
}

} // namespace

CSize TwipsToDocUnits(const CPoint& point)
{
    return CSize(TwipsToUnits(point.x), TwipsToUnits(point.y));
}

CRect TwipsToDocUnits(const CRect& rect)
{
    return CRect(TwipsToUnits(rect.left), TwipsToUnits(rect.top), TwipsToUnits(rect.right), TwipsToUnits(rect.bottom));
}
