// Four-colour and three-colour fills: colours given at the corners of a
// parallelogram (or a triangle) blended across it, clamped at its edges or
// repeated with every other tile mirrored. Targets are 32-bit; corners are
// pixel coordinates.
#pragma once

#include <afx.h>
#include <atltypes.h>

namespace Kernel {
class CBaseBitmap;
}

// colours: first corner, corner along the first axis, opposite corner,
// corner along the second axis (fewer than four give the stand-in colours).
void RenderFourColour(Kernel::CBaseBitmap* target, const CPoint& first, const CPoint& alongFirst,
                      const CPoint& alongSecond, const COLORREF* colours, int count);
void RenderFourColourTiled(Kernel::CBaseBitmap* target, const CPoint& first, const CPoint& alongFirst,
                           const CPoint& alongSecond, const COLORREF* colours, int count);
// colours: the three corners in order.
void RenderThreeColour(Kernel::CBaseBitmap* target, const CPoint& first, const CPoint& second, const CPoint& third,
                       const COLORREF* colours, int count);
void RenderThreeColourTiled(Kernel::CBaseBitmap* target, const CPoint& first, const CPoint& second,
                            const CPoint& third, const COLORREF* colours, int count);
