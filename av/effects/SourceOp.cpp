/*
 * Makes a source's picture: allocates a bitmap for the area, lets Render draw into it, and wraps
 * the result in a frame.
 */
#include "effects/SourceOp.h"

#include <new>

namespace QuarnAV {

CmdResult CSourceOp::Execute(Kernel::CPtr<CVideoFrame>& output, CBitmapAllocator* allocator, const CDIBFormat&,
                             const CRect& area)
{
    if (!allocator)
        return CmdResult_Nothing;
    SourceCanvas canvas;
    if (!allocator->CreateBitmap(canvas.bitmap, area.Width(), area.Height(), Kernel::PixelFormat_32Alpha, true,
                                 OriginType_TopDown)
        || !canvas.bitmap)
        return CmdResult_Nothing;
    canvas.logicalRect = area;
    canvas.bitmapRect = area;
    canvas.allocator = allocator;
    const CmdResult result = Render(canvas);

    Kernel::CPtr<CVideoFrame> frame(new (std::nothrow) CVideoFrame);
    if (!frame)
        return CmdResult_Nothing;
    frame->SetBitmap(canvas.bitmap);
    frame->SetLogicalRect(canvas.logicalRect);
    // If Render shrinks an area starting at (100,50) to start at (120,60), the valid rectangle
    // starts at bitmap pixel (20,10).
    frame->SetValidRect(canvas.logicalRect - canvas.bitmapRect.TopLeft());
    // Stored whatever Render answered, so callers must look at the result.
    output = frame;
    return result;
}

} // namespace QuarnAV
