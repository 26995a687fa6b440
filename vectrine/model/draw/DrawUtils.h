// Device-context helpers of the older library: pattern fills that follow
// the context's XOR mixing and survive huge rectangles, frames, lines and
// bitmap copies through a temporary memory context.
#pragma once

#include <afxgdi.h>

#include <functional>

void DrawLine(CDC* dc, int x1, int y1, int x2, int y2);
// Fills with the selected brush: PATINVERT under R2_XORPEN, its inverse under
// R2_NOTXORPEN, PATCOPY otherwise. A rectangle reaching past +-16000 is first
// clipped to the clip box (nothing drawn when that leaves it empty).
void PatBltRect(CDC* dc, const CRect& rect);
void FillRectWithBrush(CDC* dc, const CRect& rect, CBrush* brush);
// Four bands of the thickness; corners are painted once.
void FrameRectPat(CDC* dc, const CRect& rect, int thickness);
void DrawBitmap(CDC* dc, CBitmap* bitmap, int x, int y, int width, int height, int sourceX, int sourceY, DWORD rop);
// The framework's 3-D rectangle in two system colours.
void Draw3dRectSys(CDC* dc, const CRect& rect, int topLeftColour, int bottomRightColour);
// Deletes the context's handle, then the context object.
void DeleteMemDC(CDC* dc);
// The paint of a custom control without flicker: draw draws the client
// area into an off-screen bitmap compatible with the paint context, which is
// then copied over; without that bitmap, draw paints the context directly.
void PaintDoubleBuffered(CDC* paintDC, const CRect& client, const std::function<void(CDC*)>& draw);
