// The painters of the editors' gradient bars: each draws a gradient (or the
// levels of a transparency gradient) spread over a bar rectangle, but only
// where the bar meets the update rectangle. `from` and `to` are the gradient
// positions (0..1) shown at the two ends of the bar.
#pragma once

#include <afxwin.h>

#include <QuarnGDI/QuarnGDIForward.h>

struct GradientPaint
{
    const QuarnGDI::CGradientFill& gradient;
    CRect bar;
    CRect update;
    double from { 0 };
    double to { 1 };
};

// Left shows `from`, right `to`.
void PaintGradientHorizontal(CDC& dc, const GradientPaint& paint);
// Black over a checkerboard of squares of `checker` pixels, with the
// gradient's level as its opacity.
void PaintTransparencyHorizontal(CDC& dc, const GradientPaint& paint, int checker);
// Sampled from the top down, so that with 0..1 the end shows at the top.
// Striped: three rows of gradient, then two of the button face, repeating.
void PaintGradientVertical(CDC& dc, const GradientPaint& paint, bool striped);
// As grey: the more opaque, the darker.
void PaintTransparencyVertical(CDC& dc, const GradientPaint& paint, bool striped);
