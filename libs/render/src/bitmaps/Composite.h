// Blending a fill into 32-bit premultiplied pixels through 8-bit coverage:
// the one path every filled shape, stroke and glyph takes.
#pragma once
#include <atltypes.h>
#include <windef.h>
#include <cstddef>
#include <vector>

namespace QuarnGDI {
class CFillPainter;
class CClipMask;
}

namespace QuarnGDI::Detail {

class CScanConverter;

// 32-bit premultiplied pixels, blue first in memory (0xAARRGGBB values).
struct CCanvas {
    BYTE *bits = nullptr;          // row 0, pixel 0
    std::ptrdiff_t stride = 0;     // bytes from a row to the next one down
    int width = 0;
    int height = 0;
    CRect clip;                    // where drawing may change pixels
    DWORD *Row(int y) const { return reinterpret_cast<DWORD *>(bits + y * stride); }
};

// Blends fill (through the transparency's levels and opacity 0..255) into
// the canvas wherever the coverage rows (mask row y at mask + (y -
// maskRect.top) * maskStride, pixel x at + (x - maskRect.left)) are non-zero,
// within area. Where rowExtents is given, row y's coverage lies from
// rowExtents[2 * (y - area.top)] to the value after it (device x, the end
// excluded), as the scan converter gives them: the rest is not read.
void BlendCoverage(const CCanvas &canvas, const BYTE *mask, std::ptrdiff_t maskStride, const CRect &maskRect,
                   const CRect &area, CFillPainter &fill, CFillPainter *transparency, int opacity,
                   const int *rowExtents = nullptr);

// Blends an opaque colour (0xAARRGGBB, the alpha taken as 255) through the
// coverage rows within the canvas's clip, the screen's glyph masks: pixels
// already of the colour are left as they are (a blend of the colour over
// itself may round a level off). wide takes the AVX2 path: the caller asks
// Kernel::IsAVX2Available once for all the glyphs of a run, not per glyph.
void BlendOpaqueCoverage(const CCanvas &canvas, const BYTE *mask, std::ptrdiff_t maskStride, const CRect &maskRect,
                         DWORD pixel, bool wide);

// Rasterises what the converter holds over the canvas's clip and blends the
// fill through it (and through the clip areas' coverage when given); a
// scratch mask of the shape's size is kept per thread.
void FillConverted(const CCanvas &canvas, CScanConverter &sc, bool evenOdd, int samples, CFillPainter &fill,
                   CFillPainter *transparency, int opacity, const CClipMask *clipMask = nullptr);

}  // namespace QuarnGDI::Detail
