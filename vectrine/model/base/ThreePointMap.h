// The affine map the per-pixel fill evaluators and gradient meshes use: six
// single-precision values, (x, y) to (XX x + XY y + XOffset, YX x + YY y + YOffset).
#pragma once

#include <atltypes.h>

struct CThreePointMap
{
    float XX { 1 };
    float YX { 0 };
    float XY { 0 };
    float YY { 1 };
    float XOffset { 0 };
    float YOffset { 0 };

    void Set(float xx, float xy, float xOffset, float yx, float yy, float yOffset);
    // The map sending the rectangle's top-left, top-right and bottom-left
    // corners to p0, p1 and p2; false (map unchanged) for a rectangle without width or height.
    static bool FromRect(CThreePointMap& map, int left, int top, int right, int bottom, float x0, float y0, float x1,
                         float y1, float x2, float y2);
    // In place; halves round to even.
    void MapPoint(POINT& point) const;
    void MapRect(RECT& out, const RECT& rect) const;
    // False (out unchanged) for a near-singular map.
    static bool Invert(CThreePointMap& out, const CThreePointMap& map);
    // Row-vector form: (XX, YX, 0), (XY, YY, 0), (XOffset, YOffset, 1).
    void ToMatrix(double matrix[3][3]) const;
};
