// The operation a procedural source's parameter set configures.
#pragma once

#include "effects/OpResult.h"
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

    // The picture of the area, for a project of the base format, in output on
    // Done. The base makes nothing.
    virtual CmdResult Execute(Kernel::CPtr<CVideoFrame>& output, CBitmapAllocator* allocator,
                              const CDIBFormat& baseFormat, const CRect& area)
    {
        return CmdResult::Failed;
    }

protected:
    CSourceOp() = default;
};

} // namespace QuarnAV
