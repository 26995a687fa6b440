// The pixel layouts that bitmaps, picture formats and readers share.
#pragma once

#include <windef.h>

namespace Kernel {

// The pixel layouts: 2 to 7 are all 32 bits a pixel, of which 3, 6 and 7 carry
// alpha in the fourth byte; 8 is one compressed DV frame without pixel rows.
enum PixelFormat : LONG {
    PixelFormat_Unknown = -1,
    PixelFormat_8 = 0,
    PixelFormat_24 = 1,
    PixelFormat_32 = 2,
    PixelFormat_32Alpha = 3,
    PixelFormat_32Opaque = 4,
    PixelFormat_32Transparent = 6,
    PixelFormat_32PartAlpha = 7,
    PixelFormat_DVFrame = 8,
};

// Bits a pixel of a format; -1 for a format without pixel rows or unknown.
constexpr LONG BitsPerPixelOf(LONG format)
{
    return format == PixelFormat_8 ? 8 : format == PixelFormat_24 ? 24 : (format >= 2 && format <= 7) ? 32 : -1;
}

} // namespace Kernel
