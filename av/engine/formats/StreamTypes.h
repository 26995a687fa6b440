// Codes shared by stream descriptions, readers and bitmaps.
#pragma once

#include <windef.h>

#include <Kernel/PixelFormat.h>

namespace QuarnAV {

// The pixel layouts are the kernel's, shared with the bitmaps.
using Kernel::PixelFormat;
using enum Kernel::PixelFormat;
using Kernel::BitsPerPixelOf;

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
