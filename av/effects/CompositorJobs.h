// The jobs the compositor frame entry hands an operation. Rectangles are logical
// (canvas) rectangles; an extent is a bitmap's whole area in logical coordinates,
// so a logical point p lies at p - extent.TopLeft() in that bitmap.
#pragma once

#include "engine/bitmaps/Bitmap.h"

#include <Kernel/Ptr.h>

#include <atltypes.h>

namespace QuarnAV {

class CBitmapAllocator;

struct COMPOSITORINPLACESTRUCT
{
    // Holds A's pixels and receives the result.
    Kernel::CPtr<CBitmap> bitmap;
    Kernel::CPtr<CBitmap> bitmapB;
    CRect rectA;
    CRect rectB;
    // The operation may narrow it; the output frame covers what it says on return.
    CRect requiredRect;
    CRect extent;
    CRect extentB;
    CBitmapAllocator* allocator { nullptr };
};

struct COMPOSITORCOPYSTRUCT
{
    // Cleared to zero, the size of the required rectangle.
    Kernel::CPtr<CBitmap> outputBitmap;
    Kernel::CPtr<CBitmap> bitmapA;
    Kernel::CPtr<CBitmap> bitmapB;
    CRect rectA;
    CRect rectB;
    CRect requiredRect;
    CRect extentA;
    CRect extentB;
    CRect outputExtent;
    CBitmapAllocator* allocator { nullptr };
};

} // namespace QuarnAV
