/*
 * Converts the coordinates independently; MulDiv answers -1 for a divisor of 0 or an overflowing
 * result.
 */
#include "model/base/MulDivPoint.h"

#include <windows.h>

void MulDivPoint(POINT& destination, int multiplier, int divisor, const POINT& source)
{
    const POINT s = source;
    destination.x = MulDiv(s.x, multiplier, divisor);
    destination.y = MulDiv(s.y, multiplier, divisor);
}
