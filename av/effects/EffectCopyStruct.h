// The job of an effect reading one bitmap and writing another.
#pragma once

#include "engine/bitmaps/BitmapAllocator.h"

#include <atltypes.h>

namespace QuarnAV {

struct EFFECTCOPYSTRUCT
{
    Kernel::CPtr<CBitmap> outputBitmap;
    Kernel::CPtr<CBitmap> inputBitmap;
    // The input frame's logical rectangle.
    CRect inputRect;
    // The logical rectangle to make.
    CRect requiredRect;
    // The whole input bitmap in logical coordinates.
    CRect inputExtent;
    // The output bitmap in logical coordinates (the required rectangle).
    CRect outputExtent;
    CBitmapAllocator* allocator { nullptr };
};

} // namespace QuarnAV
