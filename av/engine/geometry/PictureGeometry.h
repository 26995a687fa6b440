// Picture geometry shared by the render tree, the processing commands, the frame
// painter and the user interface: a picture of some aspect inside a window, fitting
// a clip's rectangles for a size mode, DV pixel shapes, and the relation of a
// frame's two fields.
#pragma once

#include "engine/base/EngineForward.h"

#include <atltypes.h>

namespace QuarnAV {

// How a clip's picture fills its frame; 0, 2 and 3 act, other values change nothing.
enum SizeMode : LONG {
    SizeMode_Auto = 0, // crop when that loses under 3 percent, else fit
    SizeMode_Fit = 2,
    SizeMode_Crop = 3,
};

// A rectangle in picture coordinates by its two corners; widths and heights are
// signed, from the first corner to the second.
struct DblRect
{
    double x0, y0, x1, y1;
};

// The largest rectangle of the aspect centred in the bounds; false (out = bounds)
// for an aspect of 0.
bool GetMovieRect(double aspect, const CRect& bounds, CRect* out);
// The same for a frame size and pixel shape; false (out = bounds) for a height of 0.
bool GetMovieRectForSize(const CSize& frameSize, double pixelAspect, const CRect& bounds, CRect* out);

// Fitting changes a to the shape of b; cropping changes b to the shape of a.
void AdjustRectsForSizeMode(DblRect& a, DblRect& b, SizeMode mode);

// The DV pixel shapes: 625 or 525 lines, wide or normal pictures.
double GetDVPixelAspectRatio(bool lines625, bool wide);
// The standard pixel shape within 0.001 of the ratio, or the ratio itself.
double SnapPixelAspectRatio(double ratio);

// The vertical mapping y * scaleY + shiftY between a whole frame (2) and its fields
// (3, 4), in pixel rows; false, outputs untouched, for other pairs.
bool GetFieldTransform(LONG from, LONG to, double& scaleY, double& shiftY);
// 3 gives 0, 4 gives 1, anything else 2.
LONG FieldIndexFromInterlaceType(LONG type);
// 0 gives 3, 1 gives 4, anything else -1.
LONG InterlaceTypeFromFieldIndex(LONG index);
// Between the two three-valued scanning codes: 0 -> 1, 1 -> 2, 2 -> 0; false otherwise.
bool MapInterlaceCode(LONG code, LONG& out);
// The inverse: 0 -> 2, 2 -> 1, 1 -> 0, anything else -1.
LONG UnmapInterlaceCode(LONG code);

// The coefficients (x^3, x^2, x, 1) of the curve that shapes a key segment.
void GetCubicCoeffs(KeyInterpolation kind, double (&coeffs)[4]);

} // namespace QuarnAV
