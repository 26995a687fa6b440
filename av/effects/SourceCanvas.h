// What a source's operation draws into: a fresh bitmap lying at the bitmap
// rectangle of the frame, and the part of it the source covers.
#pragma once

#include "engine/bitmaps/BitmapAllocator.h"

#include <atltypes.h>

namespace QuarnAV {

struct SourceCanvas
{
    CBitmapPtr bitmap;
    // Where the drawing lies, in frame coordinates; a source may shrink it to
    // what it covers.
    CRect logicalRect { 0, 0, 0, 0 };
    // Where the bitmap lies in frame coordinates; never changed.
    CRect bitmapRect { 0, 0, 0, 0 };
    CBitmapAllocator* allocator { nullptr };
};

} // namespace QuarnAV
