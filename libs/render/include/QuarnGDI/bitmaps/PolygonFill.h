// The polygon rasteriser: poly-polygons filled into an 8-bit coverage bitmap.
//
// Coverage is computed on sub-scanlines with exact horizontal coverage: each
// pixel row is sampled on n rows (the draw quality chooses n), and on each
// the spans between edge crossings cover their pixels by the exact fraction
// of the pixel's width they span. 255 is a pixel fully inside. Draft quality
// samples the pixel centres only (0 or 255).
//
// The fill mode is state of the library shared by every caller (callers that
// share a thread with others serialise around it, as the engine does).
#pragma once
#include <windef.h>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

enum TagPolyFillMode : int {
    PolyFill_Alternate = 0,  // even-odd: a point is inside when a ray from it crosses an odd number of edges
    PolyFill_Winding = 1,    // non-zero: inside when the edges wind round it at all
};

enum TagDrawQuality : int {
    DrawQuality_Draft = 0,   // pixel centres only, no anti-aliasing
    DrawQuality_Low = 1,     // 1 to 3: 4 sub-scanlines
    DrawQuality_Medium = 4,  // 4 to 7: 8 sub-scanlines
    DrawQuality_High = 8,    // 8 and above: 16 sub-scanlines
};

// The sub-scanlines a quality samples (1 for draft).
int SubScanlinesOf(TagDrawQuality quality);

// Sets the fill mode for every following IPolyPolygon; returns the previous one.
TagPolyFillMode SetPolygonFillMode(TagPolyFillMode mode);
TagPolyFillMode GetPolygonFillMode();

// Fills nPolygons rings (counts[i] points each, taken one after another from
// pts; each ring closes back to its first point) mapped through transform
// into device pixels of the 8-bit mask. Every pixel of the mask's clip
// rectangle is written: its coverage, or 0. False when the mask is not an
// 8-bit bitmap with pixels, or the counts are negative.
bool IPolyPolygon(Kernel::CBaseBitmap *pMask, const POINT *pts, const int *counts, int nPolygons,
                  const Q2DLtBase &transform, TagDrawQuality quality);
bool IPolyPolygon(Kernel::CBaseBitmap *pMask, const Q2DPolyPolygon &polygons, const Q2DLtBase &transform,
                  TagDrawQuality quality);

}  // namespace QuarnGDI
