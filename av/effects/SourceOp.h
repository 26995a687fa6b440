// The operation a procedural source's parameter set configures.
#pragma once

#include "effects/OpResult.h"
#include "effects/SourceCanvas.h"
#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/formats/DIBFormat.h"
#include "engine/frames/VideoFrame.h"
#include "records/ParamsTarget.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {

class CSourceOp : public CParamsTarget
{
public:
    ~CSourceOp() override = default;

    // Draws the source into the canvas's bitmap, which starts transparent black.
    virtual CmdResult Render(SourceCanvas& canvas) = 0;
    // The picture of the area in output: a fresh 32-bit bitmap with alpha of the
    // area's size handed to Render, in a frame whose logical rectangle is what
    // Render left of it. Nothing made (and output untouched) when the bitmap or
    // the frame cannot be had. No source reads the base format.
    virtual CmdResult Execute(Kernel::CPtr<CVideoFrame>& output, CBitmapAllocator* allocator,
                              const CDIBFormat& baseFormat, const CRect& area);

protected:
    CSourceOp() = default;
};

} // namespace QuarnAV
