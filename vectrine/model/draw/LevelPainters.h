// The 8-bit level painters of the older renderer's maps: grades of level
// stops (0..255, 255 full opacity) by line, circle, ellipse, angle and
// square, mixes of corner levels, pictures and plasma as levels. Each paints
// the clip rectangle of an 8-bit bitmap, points in its pixels; degenerate
// geometry fills the bitmap with 255.
#pragma once

#include <afx.h>
#include <atltypes.h>

#include <vector>

namespace Kernel {
class CBaseBitmap;
}

// Every byte of the bitmap's rows.
void FillLevels(Kernel::CBaseBitmap* bitmap, BYTE level);
// length + 1 levels from the stops (positions percent, ascending); empty for
// no stops or length 0. Two stops at one place make a hard edge; past a last
// stop below 100 the last level holds.
std::vector<BYTE> MakeLevelRamp(int count, const int* levels, const int* positions, int length);

void PaintLinearLevels(Kernel::CBaseBitmap* bitmap, const CPoint& start, const CPoint& end, const int* levels,
                       const int* positions, int count);
void PaintRadialLevels(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& edge, const int* levels,
                       const int* positions, int count);
void PaintEllipticalLevels(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& axis1,
                           const CPoint& axis2, const int* levels, const int* positions, int count);
void PaintConicalLevels(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& direction, const int* levels,
                        const int* positions, int count);
void PaintSquareLevels(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& axis1, const CPoint& axis2,
                       const int* levels, const int* positions, int count);
// levels: first corner, corner along the first axis, opposite corner,
// corner along the second axis (the order of the four-corner stops);
// repeated mirrored beyond the parallelogram.
void PaintFourCornerLevels(Kernel::CBaseBitmap* bitmap, const CPoint& first, const CPoint& alongFirst,
                           const CPoint& alongSecond, const int levels[4]);
// levels of the three corners in order, repeated mirrored.
void PaintThreeCornerLevels(Kernel::CBaseBitmap* bitmap, const CPoint& first, const CPoint& second,
                            const CPoint& third, const int levels[3]);
// The picture's luminance between the two levels, tiled through the points.
void PaintBitmapLevels(Kernel::CBaseBitmap* bitmap, const Kernel::CBaseBitmap* source, BYTE low, BYTE high,
                       const CPoint* points, bool inverted);
void PaintPlasmaLevels(Kernel::CBaseBitmap* bitmap, int seed, int roughness, const CPoint* points, BYTE low,
                       BYTE high, bool inverted, int resolution);
