// The operation a transition's parameter set configures. The blend command hands
// it both frames through ProcessFrames, which prepares the bitmaps and calls one
// of the two job levels: ComposeInPlace (the work bitmap holds A and receives the
// result) or ComposeInto (a fresh output bitmap of the required rectangle).
#pragma once

#include "effects/CompositorJobs.h"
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

    virtual CmdResult ComposeInto(COMPOSITORCOPYSTRUCT* job) { return CmdResult_Nothing; }
    virtual CmdResult ComposeInPlace(COMPOSITORINPLACESTRUCT* job) { return CmdResult_Nothing; }
    // Maps the required rectangle into the three bitmaps and calls ComposeBitmaps.
    virtual CmdResult Compose(CVideoFrame* output, CVideoFrame* first, CVideoFrame* second,
                              CBitmapAllocator* allocator, const CRect* required);
    // The frame entry: out always receives a frame; a result other than 2 makes
    // the command cut between A and B by progress.
    virtual CmdResult ProcessFrames(Kernel::CPtr<CVideoFrame>& output, CVideoFrame* first, CVideoFrame* second,
                                    CBitmapAllocator* allocator, const CRect* required);
    virtual bool IsInPlace() const { return true; }
    virtual void SetFormat(const CDIBFormat& format) { m_baseFormat = format; }
    virtual CmdResult ComposeBitmaps(CBitmap* output, CBitmap* first, CBitmap* second, CBitmapAllocator* allocator,
                                     const CRect& outputRect, const CRect& firstRect, const CRect& secondRect)
    {
        return CmdResult_Nothing;
    }

    // Set by the blend command before each use; no transition reads them.
    void SetOption(LONG option) { m_option = option; }
    LONG GetOption() const { return m_option; }
    void SetBaseFormat(const CDIBFormat& format) { SetFormat(format); }
    const CDIBFormat& GetBaseFormat() const { return m_baseFormat; }

protected:
    CCompositorOp() = default;

private:
    CDIBFormat m_baseFormat { CSize(320, 240) };
    LONG m_option { 1 };
};

} // namespace QuarnAV
