// A mix of two equally sized pictures through an 8-bit mask: each byte of
// the destination becomes first + (second - first) x mask / 255, rounded.
// The destination may be either source.
#pragma once

#include <Kernel/BaseBitmap.h>

namespace Raster {

// All four of the same width, height and depth (8, 24 or 32 bits; the mask
// 8); false, and nothing written, otherwise.
bool BlendNTWithGrab(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& first, const Kernel::CBaseBitmap& second,
                     const Kernel::CBaseBitmap& mask);

} // namespace Raster

using Raster::BlendNTWithGrab;
