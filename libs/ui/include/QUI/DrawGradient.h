// Drawing helpers of the library's controls.
#pragma once

#include <afxwin.h>

namespace QUIUtil {

// Fills the rectangle with a gradient from the first colour to the second:
// top to bottom when vertical, else left to right.
void DrawGradient(CDC& dc, const CRect& rect, COLORREF first, COLORREF second, bool vertical);

} // namespace QUIUtil
