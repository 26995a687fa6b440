// Filling parts of engine bitmaps with one value.
#pragma once

#include <Kernel/BaseBitmap.h>

namespace QuarnAV::Cmd::Video {

// The part of the rectangle inside the bitmap.
CRect ClipToBitmap(const Kernel::CBaseBitmap& bitmap, const CRect& rect);

// 32 bits: the bitmap's Clear of the rectangle; 24 bits: every pixel of each
// row gets the colour's three bytes (low byte first).
void FillSolid(Kernel::CBaseBitmap& bitmap, LONG x, LONG y, LONG width, LONG rows, COLORREF colour);
// The 32-bit value over the outer rectangle except the inner one, which gets 0.
void FillOutside(Kernel::CBaseBitmap& bitmap, const CRect& outer, DWORD value, const CRect& inner);

// The fourth byte of every pixel of the rectangle of a 32-bit bitmap.
void FillAlpha(Kernel::CBaseBitmap& bitmap, const CRect& rect, BYTE alpha);

// The rectangle painted through the raster library's one-colour texturer; the
// colour's bytes are blue, green, red and alpha from the low byte up.
void FillColourRect(Kernel::CBaseBitmap& bitmap, const CRect& rect, DWORD colour);
// Squares of two colours over a whole 32-bit bitmap, alpha 255: pixel (x, y)
// takes second where (x XOR y) AND mask is not 0, first elsewhere. Colours are
// COLORREFs (red in the low byte).
void FillChequerboard(Kernel::CBaseBitmap& bitmap, COLORREF first, COLORREF second, LONG mask);

} // namespace QuarnAV::Cmd::Video
