/*
 * Finds the projective matrix that takes the unit square's corners (0, 0), (1, 0), (1, 1) and (0,
 * 1) to p[0], p[1], p[2] and p[3].
 */
#include "Q2DQuadMap.h"

#include <cmath>

bool Q2DSquareToQuad(const Q2DDblPoint p[4], Q2DMatrix3x3 &m)
{
    const double sx = p[0].x - p[1].x + p[2].x - p[3].x;
    const double sy = p[0].y - p[1].y + p[2].y - p[3].y;
    double g = 0, h = 0;
    // Both sums are zero for a parallelogram; g and h then stay 0 and the map is affine.
    if (sx != 0 || sy != 0) {
        const double dx1 = p[1].x - p[2].x, dx2 = p[3].x - p[2].x;
        const double dy1 = p[1].y - p[2].y, dy2 = p[3].y - p[2].y;
        const double det = dx1 * dy2 - dx2 * dy1;
        if (std::fabs(det) < 1e-12)
            return false;
        g = (sx * dy2 - dx2 * sy) / det;
        h = (dx1 * sy - sx * dy1) / det;
    }
    const double a = p[1].x - p[0].x + g * p[1].x;
    const double b = p[3].x - p[0].x + h * p[3].x;
    const double d = p[1].y - p[0].y + g * p[1].y;
    const double e = p[3].y - p[0].y + h * p[3].y;
    const Q2DMatrix3x3 map(a, b, p[0].x, d, e, p[0].y, g, h, 1);
    if (!map.HasInverse())
        return false;
    // Written only on success, so a failed call leaves the caller's matrix alone.
    m = map;
    return true;
}
