/*
 * Turns a position within a total into a fraction, which SetPos stores and the Between methods
 * then apply to numbers, points and colour channels. A total of zero or less gives the fraction 0,
 * and positions outside the total are not clamped.
 */
#include "Common/Interpolater.h"

#include <cmath>

void QCInterpolater::SetPos(int position, int total)
{
    m_fraction = total > 0 ? static_cast<double>(position) / total : 0.0;
}

int QCInterpolater::Between(int from, int to) const
{
    const double value = std::round(Between(static_cast<double>(from), static_cast<double>(to)));
    // Only NaN differs from itself. It and values beyond the int range are dealt with before the
    // cast, which would be undefined for them.
    if (!(value == value))
        return from;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

CPoint QCInterpolater::Between(const POINT& from, const POINT& to) const
{
    return CPoint(Between(static_cast<int>(from.x), static_cast<int>(to.x)),
                  Between(static_cast<int>(from.y), static_cast<int>(to.y)));
}

COLORREF QCInterpolater::BetweenColour(COLORREF from, COLORREF to) const
{
    COLORREF result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int channel = Between(static_cast<int>((from >> shift) & 0xFF), static_cast<int>((to >> shift) & 0xFF));
        channel = channel < 0 ? 0 : channel > 255 ? 255 : channel;
        result |= static_cast<COLORREF>(channel) << shift;
    }
    return result;
}
