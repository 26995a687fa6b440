// A fill or transparency of the rendering library as a pixel source of the
// size of an area, seen through a transform from the fill's geometry to the
// area's pixels.
#pragma once

#include "pixels/PixelSource.h"

#include <Q2DLtGeneral.h>

namespace QuarnGDI {
class CFill;
}

namespace QuarnAV::Sources {

// A transparency: none gives 255, a flat one its level (nothing at level 0),
// others their levels drawn. A fill: none gives nothing, a solid one its
// colour, others their colours drawn. No fill at all gives nothing.
Cmd::Video::CPixelSource FillPixelSource(const QuarnGDI::CFill* fill, const CSize& size,
                                         const Q2DLtGeneral& toPixels, const CBitmapAllocator& allocator);

} // namespace QuarnAV::Sources
