// Painters the render contexts make besides the fills' own.
#pragma once
#include <QuarnGDI/fills/FillPainter.h>
#include <memory>

namespace QuarnGDI {
class CLtBitmap;
}

namespace QuarnGDI::Detail {

// A bitmap whose pixel space maps to the device by pixelsToDevice, its edge
// pixels continued beyond it (callers clip to its parallelogram); shade
// lightens or darkens it. With a re-colour, each pixel's brightness runs
// from the colour (black) to white (white), shaded. Smooth: pixels blend
// bilinearly; else each device pixel takes the nearest picture pixel.
std::unique_ptr<CFillPainter> MakeBitmapPainter(const CLtBitmap &bitmap, const Q2DLtGeneral &pixelsToDevice, int shade,
                                                const CGDIColourTransform *pColourTransform,
                                                const COLORREF *pRecolour = nullptr, bool smooth = true);

}  // namespace QuarnGDI::Detail
