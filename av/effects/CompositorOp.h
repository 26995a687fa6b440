// The operation a transition's parameter set configures.
#pragma once

#include "effects/OpResult.h"
#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/formats/DIBFormat.h"
#include "engine/frames/VideoFrame.h"
#include "records/ParamsTarget.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {

class CCompositorOp : public CParamsTarget
{
public:
    ~CCompositorOp() override = default;

    // Set by the blend command before each use.
    void SetOption(LONG option) { m_option = option; }
    LONG GetOption() const { return m_option; }
    virtual void SetBaseFormat(const CDIBFormat& format) { m_baseFormat = format; }
    const CDIBFormat& GetBaseFormat() const { return m_baseFormat; }
    // The picture of the area from the outgoing (first) and incoming (second)
    // frames, in output on Done. The base makes nothing: a transition that
    // fails is cut by its command.
    virtual CmdResult Execute(Kernel::CPtr<CVideoFrame>& output, CVideoFrame* first, CVideoFrame* second,
                              CBitmapAllocator* allocator, const CRect& area)
    {
        return CmdResult::Failed;
    }

protected:
    CCompositorOp() = default;

private:
    LONG m_option { 0 };
    CDIBFormat m_baseFormat;
};

} // namespace QuarnAV
