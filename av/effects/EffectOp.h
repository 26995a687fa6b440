// The operation an effect's parameter set configures. The command hands it one
// frame through ProcessFrame, which prepares the bitmaps and calls down the
// levels; an effect overrides the one level at which it does its work and the
// defaults adapt the others to it.
#pragma once

#include "effects/OpResult.h"
#include "effects/EffectCopyStruct.h"
#include "effects/EffectInPlaceStruct.h"
#include "engine/frames/VideoFrame.h"
#include "records/ParamsTarget.h"

namespace QuarnAV {

class CEffectOp : public CParamsTarget
{
public:
    ~CEffectOp() override = default;

    // Whether the effect may overwrite its input pixels.
    virtual bool IsInPlace() const { return true; }
    // A fresh output bitmap of the required rectangle from the input bitmap.
    virtual CmdResult ExecuteInto(EFFECTCOPYSTRUCT* job);
    // The work bitmap changed in place.
    virtual CmdResult ExecuteInPlace(EFFECTINPLACESTRUCT* job);
    // Frames in, frame out; output and input may be the same frame.
    virtual CmdResult Execute(CVideoFrame* output, const CVideoFrame* input, CBitmapAllocator* allocator,
                              const CRect& required);
    // The frame entry: stores a new output frame in every case and returns the
    // result of the level that did the work. An input frame that another context
    // holds, or that does not cover the required rectangle, is never changed.
    virtual CmdResult ProcessFrame(Kernel::CPtr<CVideoFrame>& output, CVideoFrame* input,
                                   CBitmapAllocator* allocator, const CRect& required);
    // Pixels: the output rectangle of the output bitmap from the input rectangle
    // of the input bitmap (each in its own bitmap's coordinates).
    virtual CmdResult ExecuteBitmaps(CBitmap* output, const CBitmap* input, CBitmapAllocator* allocator,
                                     const CRect& outputRect, const CRect& inputRect);

protected:
    CEffectOp() = default;

    // Narrows two rectangles of the same size, moved together, to the part that
    // lies inside both bitmaps; false when nothing is left.
    static bool ClipToBitmaps(const CBitmap& output, const CBitmap& input, CRect& outputRect, CRect& inputRect);
};

} // namespace QuarnAV
