// A video command of one input and one output. Execute of the shape hands the
// input frame in and takes the produced frame back; an identity command passes
// its input item on untouched.
#pragma once

#include "Cmd/Video/VideoCmd.h"

namespace QuarnAV::Cmd::Video {

class CVideoEffectCmd : public CVideoCmd
{
    DECLARE_DYNAMIC(CVideoEffectCmd)

public:
    CVideoEffectCmd() : CVideoCmd(1, 1) {}

    CmdResult Execute() override;
    void GetRequiredInputRects(CRect inputs[], const CRect outputs[]) override;

    // The input area needed for an output area.
    virtual void GetRequiredRect(CRect& input, const CRect& output) { input = output; }
    // The output area the input areas reach.
    virtual void GetAffectedRect(CRect& output, const CRect inputs[]) { GetAffectedRectOf(output, inputs[0]); }
    virtual void GetAffectedRectOf(CRect& output, const CRect& input) { output = input; }
    // An extension point: the format wanted of the input, plain 32 bits for now.
    virtual LONG GetInputFormatFor(LONG) const { return Kernel::PixelFormat_32Opaque; }
    // The frame made from the input, handed back with one reference in out.
    virtual CmdResult Execute(CVideoFrame*& out, CVideoFrame* in) = 0;
};

} // namespace QuarnAV::Cmd::Video
