// Codes shared by stream descriptions, readers and bitmaps.
#pragma once

#include <windef.h>

namespace QuarnAV {

// Pixel layouts. 2 to 7 are all 32 bits a pixel; 3, 6 and 7 carry alpha in the fourth byte.
enum PixelFormat : LONG {
    PixelFormat_8 = 0,
    PixelFormat_24 = 1,
    PixelFormat_32 = 2,
    PixelFormat_32Alpha = 3,
    PixelFormat_32Opaque = 4,
    PixelFormat_32Transparent = 6,
    PixelFormat_32PartAlpha = 7,
    PixelFormat_DVFrame = 8, // one compressed DV frame, no pixel rows
};

// Bits a pixel of a format; -1 for a format without pixel rows or unknown.
inline LONG BitsPerPixelOf(LONG format)
{
    if (format == PixelFormat_8)
        return 8;
    if (format == PixelFormat_24)
        return 24;
    if (format >= 2 && format <= 7)
        return 32;
    return -1;
}

// How a stream's frames are scanned, and (3, 4) a single field of a frame.
enum InterlaceType : LONG {
    Interlace_Progressive = 0,
    Interlace_Field0First = 1,
    Interlace_Field1First = 2,
    Interlace_Field0 = 3,
    Interlace_Field1 = 4,
};
// In field terms the code 2 stands for the whole frame.
constexpr LONG Interlace_WholeFrame = 2;

// The reader kind that described a stream; its values belong to the media readers.
enum MinerType : LONG {
    Miner_None = 0,
};

} // namespace QuarnAV
