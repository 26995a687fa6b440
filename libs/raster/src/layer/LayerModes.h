// The per-pixel layer compositing of BlendLayer: a colour mode combining the two
// colours, then the result laid over the destination by the source's alpha.
#pragma once

#include "pixels/Pixels.h"

#include <Raster/BlendMode.h>

namespace Raster::Layer {

// The destination pixel after the source pixel is laid on it at opacity o
// (0 to 255); x and y place the pixel for the dissolve pattern.
Pixels::Px Composite(const Pixels::Px& d, const Pixels::Px& s, int o, BlendMode::Type mode, int x, int y);

// Whether the mode acts where the source is clear (so uncovered pixels count).
bool ActsOnWholeArea(BlendMode::Type mode);

} // namespace Raster::Layer
