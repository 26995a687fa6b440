// Filling parts of engine bitmaps with one value.
#pragma once

#include <Kernel/BaseBitmap.h>

namespace QuarnAV::Cmd::Video {

// 32 bits: the bitmap's Clear of the rectangle; 24 bits: every pixel of each
// row gets the colour's three bytes (low byte first).
void FillSolid(Kernel::CBaseBitmap& bitmap, LONG x, LONG y, LONG width, LONG rows, COLORREF colour);
// The 32-bit value over the outer rectangle except the inner one, which gets 0.
void FillOutside(Kernel::CBaseBitmap& bitmap, const CRect& outer, DWORD value, const CRect& inner);

// The fourth byte of every pixel of the rectangle of a 32-bit bitmap.
void FillAlpha(Kernel::CBaseBitmap& bitmap, const CRect& rect, BYTE alpha);

} // namespace QuarnAV::Cmd::Video
