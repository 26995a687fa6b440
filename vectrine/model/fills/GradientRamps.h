// The geometric gradient rasterisers: each paints a ramp of stop colours
// into the clip rectangle of a 32-bit bitmap, with points in the bitmap's
// pixel coordinates. All four bytes of every clip pixel are written. A
// zero-length axis, a zero radius or collinear frame points paint nothing.
#pragma once

#include <afx.h>
#include <atltypes.h>

class CColourCurve;
namespace Kernel {
class CBaseBitmap;
}

void RenderLinearRamp(Kernel::CBaseBitmap* bitmap, const CPoint& start, const CPoint& end, const COLORREF* colours,
                      const int* positions, int count);
void RenderRadialRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& edge, const COLORREF* colours,
                      const int* positions, int count);
void RenderEllipticalRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& axis1, const CPoint& axis2,
                          const COLORREF* colours, const int* positions, int count);
void RenderConicalRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& direction,
                       const COLORREF* colours, const int* positions, int count);
void RenderSquareRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& axis1, const CPoint& axis2,
                      const COLORREF* colours, const int* positions, int count);

// The colour-curve forms: the stops' transfer curves in place of positions.
void RenderLinearRamp(Kernel::CBaseBitmap* bitmap, const CPoint& start, const CPoint& end, const COLORREF* colours,
                      const CColourCurve* curves, int count);
void RenderRadialRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& edge, const COLORREF* colours,
                      const CColourCurve* curves, int count);
void RenderEllipticalRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& axis1, const CPoint& axis2,
                          const COLORREF* colours, const CColourCurve* curves, int count);
void RenderConicalRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& direction,
                       const COLORREF* colours, const CColourCurve* curves, int count);
void RenderSquareRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& axis1, const CPoint& axis2,
                      const COLORREF* colours, const CColourCurve* curves, int count);

// The conical routine's 128 thresholds of tan(angle) * 1024 (entry 64 is 45 degrees).
const int* ConicalTangentTable();
