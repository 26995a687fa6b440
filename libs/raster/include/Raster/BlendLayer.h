// Layer compositing: a source layer laid over a destination with an opacity and
// a blend mode, pixel by pixel.
#pragma once

#include <Raster/BlendMode.h>

#include <Kernel/BaseBitmap.h>

#include <windef.h>

class Q2DLtPlanar;

namespace Raster {

// The source's clip rectangle onto the destination's, top-left on top-left, over
// the size both share. An 8-bit mask (read from its own clip rectangle's corner)
// scales the source's alpha. False when the depths are not 24 or 32 bits.
bool BlendLayer(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, BYTE opacity,
                const Kernel::CBaseBitmap* mask, BlendMode::Type mode);

// The source's clip rectangle through a transform from source pixels to
// destination pixels, onto the destination's clip rectangle, sampled bilinearly.
// False when the transform has no inverse or the depths do not fit.
bool BlendLayerLT(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const Q2DLtPlanar& srcToDst,
                  BYTE opacity, BlendMode::Type mode);

} // namespace Raster

using Raster::BlendLayer;
using Raster::BlendLayerLT;
