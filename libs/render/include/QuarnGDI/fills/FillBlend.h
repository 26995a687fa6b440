// Fills and transparencies painted straight into a 32-bit bitmap whose
// pixels are premultiplied 0xAARRGGBB values (blue first in memory, colour
// order 1), without a render context: swatches, previews and the tests use
// these; the render contexts take the same path.
#pragma once
#include <QuarnGDI/bitmaps/PolygonFill.h>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

// Fills the rings (document units, mapped by toDevice into the bitmap's
// pixels) with the fill, through the transparency when one is given, blended
// over what the bitmap holds within its clip rectangle. A none transparency
// (or the null fill given as one) is full opacity. False when the target is
// not such a bitmap.
bool FillPolyPolygon(Kernel::CBaseBitmap &target, const Q2DPolyPolygon &polygons, const Q2DLtBase &toDevice,
                     const CFill &fill, const CFill *pTransparency, TagPolyFillMode mode = PolyFill_Alternate,
                     TagDrawQuality quality = DrawQuality_High, const CGDIColourTransform *pColourTransform = nullptr);

// Paints the fill (through the transparency) over a rectangle of device
// pixels, as if the rectangle were a shape fully covered.
bool PaintFill(Kernel::CBaseBitmap &target, const CRect &area, const Q2DLtBase &toDevice, const CFill &fill,
               const CFill *pTransparency, const CGDIColourTransform *pColourTransform = nullptr);

}  // namespace QuarnGDI
