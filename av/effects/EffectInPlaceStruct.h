// The job of an effect working on one bitmap in place.
#pragma once

#include "engine/bitmaps/BitmapAllocator.h"

#include <atltypes.h>

namespace QuarnAV {

struct EFFECTINPLACESTRUCT
{
    // The work bitmap; the effect changes it in place.
    Kernel::CPtr<CBitmap> bitmap;
    // The input frame's logical rectangle.
    CRect inputRect;
    // The logical rectangle to make; an effect may narrow it, and the frame entry
    // reads it back after the run.
    CRect requiredRect;
    // The whole work bitmap in logical coordinates.
    CRect extent;
    CBitmapAllocator* allocator { nullptr };
};

} // namespace QuarnAV
