/*
 * Converts a cubic from control points to power-form coefficients, with one lambda serving x and
 * then y.
 */
#include "model/draw/CubicSegment.h"

LONG CCubicSegment::Set(LONG ax0, LONG ay0, LONG ax1, LONG ay1, LONG ax2, LONG ay2, LONG ax3, LONG ay3)
{
    x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1, x2 = ax2, y2 = ay2, x3 = ax3, y3 = ay3;
    // Wrapping 32-bit arithmetic, as the stored records were computed.
    auto power = [](LONG p0, LONG p1, LONG p2, LONG p3, LONG& c3, LONG& c2, LONG& c1) {
        const auto a = DWORD(p0), b = DWORD(p1), c = DWORD(p2), d = DWORD(p3);
        // Evenly spaced points 0, 10, 20, 30 give c3 = 0, c2 = 0 and c1 = 30.
        c3 = LONG(0u - a + 3u * b - 3u * c + d);
        c2 = LONG(3u * (a - 2u * b + c));
        c1 = LONG(3u * b - 3u * a);
    };
    power(x0, x1, x2, x3, cx3, cx2, cx1);
    power(y0, y1, y2, y3, cy3, cy2, cy1);
    return cy1;
}
