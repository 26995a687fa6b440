// How the older renderer paints a graded fill: the gradient is cut into
// bands of one colour each, and each band reaches the device either clipped
// by GDI to the shape (on screen, where the shape is not a simple one) or
// intersected with the shape exactly (printing and exporting, and rings too
// large for GDI's coordinates), so that only polygons of one colour are drawn.
#pragma once

#include "model/base/PolyPoint.h"

#include <afxwin.h>

#include <vector>

class CDrawContext;
class CFsBase;
class CFsGraduated;

// The render flags of printing and of exporting: bands are not capped.
constexpr DWORD kBandsUncapped = 1 | 4;
// On screen at most 80 bands are painted, when printing at most 4096.
int GradedBandCount(int bands, DWORD renderFlags);

struct CBandSpan
{
    int top;
    int height;
};
// Band i of n over top..bottom; the division's remainder goes to the last bands.
std::vector<CBandSpan> LinearBandSpans(int top, int bottom, int n);
// The inner radius of ring i of n of a radial fill of that radius (0 for the last).
int RingInnerRadius(int i, int radius, int n);
// The parts of the polygons between the lines y = top and y = bottom.
CArrayPolyPoint ClipPolygonsToBand(const CArrayPolyPoint& shape, int top, int bottom);

// The parts of the polygons inside the circle (its 180-point polygon).
CArrayPolyPoint ClipPolygonsToCircle(const CArrayPolyPoint& shape, const CPoint& centre, int radius);

// Paints the linear or radial fill over the shape (document coordinates) on
// the draw context's device; the gradient lies over gradient, or over the
// shape's bounds when it is null. Other fills paint nothing.
void FillGradedPolyPolygon(CDrawContext& dc, const CFsGraduated& fill, const CArrayPolyPoint& shape, const CRect* gradient);

// The swatch of an older fill in the rectangle: a crossed white box for a
// clear fill, the colour of a solid one, five strips of a linear one from
// top to bottom and five discs of a radial one from the outside in.
void DrawOldFillPreview(CDC& cdc, const CFsBase& fill, const CRect& rect);
