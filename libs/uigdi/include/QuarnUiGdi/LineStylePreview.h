// Painting a line style as a sample: one horizontal line across the
// rectangle in the ink. A plain style is drawn thin, with its pattern and
// ends; a chain's elements are scaled so that they fill about half the
// rectangle's height.
#pragma once

#include <afxwin.h>

#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnUiGdi {

void PaintLineStyle(HDC hdc, const CRect& rect, const QuarnGDI::CLineStyle& style, COLORREF ink = RGB(0, 0, 0),
                    COLORREF paper = RGB(255, 255, 255));

} // namespace QuarnUiGdi
