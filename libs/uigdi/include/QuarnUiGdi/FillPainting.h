// Painting a fill into a rectangle of a device context, as the swatches,
// cells and previews show fills: the fill's default control rectangle is
// stretched over the rectangle. With a checkerboard, 8 x 8 squares of light
// grey and white lie under the fill, so that its transparency shows.
#pragma once

#include <afxwin.h>

#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnUiGdi {

void PaintFill(HDC hdc, const CRect& rect, const QuarnGDI::CFill* pFill, const QuarnGDI::CFill* pTransparency = nullptr,
               bool checkerboard = false);
// The none swatch: white with a red diagonal.
void PaintNoneSwatch(CDC& dc, const CRect& rect);

} // namespace QuarnUiGdi
