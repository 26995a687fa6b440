// The compositing of the older style renderer: a fill laid over the
// destination's clip rectangle through a coverage (intensity) map, with a
// uniform opacity level or an opacity (transparency) map. The maps are 8
// bits (the fill map 32, blue-green-red) and at least the clip rectangle's
// size, their top-left on its top-left. The source is read where the
// destination is written (it may be the destination); both are 24 or 32
// bits of one size. A pixel's opacity is coverage x level / 255 (or x the
// map's byte); the fill is laid over it as BlendLayer's normal mode does.
// Each answers false, and writes nothing, for bitmaps it cannot take.
#pragma once

#include <Kernel/BaseBitmap.h>
#include <Raster/BlendMode.h>

namespace Raster {

// Solid colour (a colour reference: red in the low byte).
bool BlendSFNT(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, COLORREF colour,
               const Kernel::CBaseBitmap& intensity);
bool BlendSFFT(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, COLORREF colour, BYTE level,
               const Kernel::CBaseBitmap& intensity);
bool BlendSF(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, COLORREF colour,
             const Kernel::CBaseBitmap& transparency, const Kernel::CBaseBitmap& intensity);
// A fill map.
bool BlendNT(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const Kernel::CBaseBitmap& fill,
             const Kernel::CBaseBitmap& intensity);
bool BlendFT(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const Kernel::CBaseBitmap& fill, BYTE level,
             const Kernel::CBaseBitmap& intensity);
bool Blend(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const Kernel::CBaseBitmap& fill,
           const Kernel::CBaseBitmap& transparency, const Kernel::CBaseBitmap& intensity);
// One pass with a layer blend mode, the result laid on at the amount (0 to 255).
bool Blend32(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const Kernel::CBaseBitmap& fill,
             const Kernel::CBaseBitmap& transparency, const Kernel::CBaseBitmap& intensity, BlendMode::Type mode,
             BYTE amount);

// Each byte of the 8-bit bitmap times the alpha of the 32-bit one's pixel at
// the same place / 255, over the size both have.
bool Combine32BitAlphaWith8BitBitmap(const Kernel::CBaseBitmap& alpha, Kernel::CBaseBitmap& levels);

} // namespace Raster
