// Laying a bitmap over a target as an endless tile, and fitting a rectangle
// to a picture's aspect ratio.
#pragma once

#include <afx.h>
#include <atltypes.h>

namespace Kernel {
class CBaseBitmap;
}

// The source's centre goes to p0, its right-middle to p1 and its top-middle
// to p2; the tile repeats without end, every other tile mirrored when
// inverted. 32-bit targets take three colour bytes per pixel (their fourth
// byte stays), other targets one byte. A map that cannot be inverted paints
// nothing.
void RenderTiledBitmap(Kernel::CBaseBitmap* target, const Kernel::CBaseBitmap* source, const CPoint& p0,
                       const CPoint& p1, const CPoint& p2, bool inverted);

// The largest rectangle of the size's aspect ratio centred in the
// rectangle; the rectangle itself when a side of the size is not positive.
void FitRectToAspect(CRect& result, const CRect& rect, const CSize& size);
