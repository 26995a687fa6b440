// Drawing the library's bitmaps into the panes' cells: the picture stretched
// to the rectangle and laid over the window colour through its alpha.
#pragma once

#include <afxwin.h>

#include <QuarnGDI/QuarnGDIForward.h>

// alpha: a 32-bit picture's fourth byte is its coverage.
void DrawPaneBitmap(CDC& dc, const QuarnGDI::CLtBitmap& picture, const CRect& rect, bool alpha);
