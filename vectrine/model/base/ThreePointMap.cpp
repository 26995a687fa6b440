/*
 * Builds, applies and inverts a single-precision affine map. FromRect solves the coefficients from
 * three corner pairs, the mapping methods compute in double and round only the result, and Invert
 * gives the way back.
 */
#include "model/base/ThreePointMap.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

int NearestEven(double value)
{
    const double rounded = std::nearbyint(value);
    // Only NaN differs from itself. It has to leave before the cast, as converting it to int is
    // undefined.
    if (!(rounded == rounded))
        return 0;
    return static_cast<int>(std::clamp(rounded, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

void CThreePointMap::Set(float xx, float xy, float xOffset, float yx, float yy, float yOffset)
{
    XX = xx;
    XY = xy;
    XOffset = xOffset;
    YX = yx;
    YY = yy;
    YOffset = yOffset;
}

bool CThreePointMap::FromRect(CThreePointMap& map, int left, int top, int right, int bottom, float x0, float y0,
                              float x1, float y1, float x2, float y2)
{
    const double w = static_cast<double>(right) - left;
    const double h = static_cast<double>(bottom) - top;
    if (w == 0 || h == 0)
        return false;
    map.XX = static_cast<float>((x1 - x0) / w);
    map.YX = static_cast<float>((y1 - y0) / w);
    map.XY = static_cast<float>((x2 - x0) / h);
    map.YY = static_cast<float>((y2 - y0) / h);
    const float fl = static_cast<float>(left);
    const float ft = static_cast<float>(top);
    // With left 10, right 20 and x0, x1, x2 of 0, 5, 0, XX is 0.5 and XOffset is 0 - 0.5 * 10 =
    // -5, so 10 maps to 0 and 20 to 5.
    map.XOffset = x0 - map.XX * fl - map.XY * ft;
    map.YOffset = y0 - map.YX * fl - map.YY * ft;
    return true;
}

void CThreePointMap::MapPoint(POINT& point) const
{
    const double x = point.x;
    const double y = point.y;
    point.x = NearestEven(XX * x + XY * y + XOffset);
    point.y = NearestEven(YX * x + YY * y + YOffset);
}

void CThreePointMap::MapRect(RECT& out, const RECT& rect) const
{
    POINT corners[4] = { { rect.left, rect.top }, { rect.right, rect.top }, { rect.right, rect.bottom },
                         { rect.left, rect.bottom } };
    for (POINT& p : corners)
        MapPoint(p);
    // A rotation or mirroring can make any corner the extreme one, so the result is the extent of
    // all four, with left <= right and top <= bottom.
    out = { corners[0].x, corners[0].y, corners[0].x, corners[0].y };
    for (const POINT& p : corners) {
        out.left = std::min(out.left, p.x);
        out.top = std::min(out.top, p.y);
        out.right = std::max(out.right, p.x);
        out.bottom = std::max(out.bottom, p.y);
    }
}

bool CThreePointMap::Invert(CThreePointMap& out, const CThreePointMap& map)
{
    const float det = map.XX * map.YY - map.YX * map.XY;
    // The limit is absolute: a uniform scale of 0.000001 has a determinant of 1e-12 and is
    // refused.
    if (std::fabs(det) < 1.0e-10f)
        return false;
    const float i = 1 / det;
    // Filled locally, so out and map may be the same object.
    CThreePointMap inverse;
    inverse.XX = map.YY * i;
    inverse.XY = -map.XY * i;
    inverse.XOffset = -(map.XOffset * (map.YY * i)) - inverse.XY * map.YOffset;
    inverse.YX = -map.YX * i;
    inverse.YY = map.XX * i;
    inverse.YOffset = -(inverse.YX * map.XOffset) - (map.XX * i) * map.YOffset;
    out = inverse;
    return true;
}

void CThreePointMap::ToMatrix(double matrix[3][3]) const
{
    matrix[0][0] = XX;
    matrix[0][1] = YX;
    matrix[0][2] = 0;
    matrix[1][0] = XY;
    matrix[1][1] = YY;
    matrix[1][2] = 0;
    matrix[2][0] = XOffset;
    matrix[2][1] = YOffset;
    matrix[2][2] = 1;
}
