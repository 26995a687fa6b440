// Anti-aliased coverage of polygons in an 8-bit bitmap: each pixel is cut
// into n x n sub-samples and takes the share of them inside the shape
// (255 all, 0 none). Its state lives on the calling thread, so tiles can be
// filled on several threads at once.
#pragma once

#include <afx.h>

class Q2DLtBase;
namespace Kernel {
class CBaseBitmap;
}

enum PolygonFillRule : int {
    PolygonFill_EvenOdd = 0,
    PolygonFill_NonZero = 1,
};

// The rule of this thread's later fills; answers the previous one.
int SetPolygonFillRule(int rule);

// Beyond this many points in one call the shape is refused.
constexpr long long kMaxPolygonPoints = 4'000'000;

// counts[i] points of polygon i follow one another in points; each polygon
// closes by itself. The transform (may be null) maps points to pixels.
// samples is 1, 2, 4, 8 or 16. Covered pixels are written, others keep
// their value. False (nothing painted) for refused input.
bool FillPolygons(Kernel::CBaseBitmap* bitmap, const POINT* points, const int* counts, int polygonCount,
                  const Q2DLtBase* transform, int samples);
