// A video command of two inputs and one output.
#pragma once

#include "Cmd/Video/VideoCmd.h"

namespace QuarnAV::Cmd::Video {

class CBlendCmd : public CVideoCmd
{
    DECLARE_DYNAMIC(CBlendCmd)

public:
    CBlendCmd() : CVideoCmd(2, 1) {}

    CmdResult Execute() override;
    void GetRequiredInputRects(CRect inputs[], const CRect outputs[]) override;

    // Both inputs are asked for the output area by default.
    virtual void GetRequiredRects(CRect inputs[2], const CRect& output);
    virtual void GetAffectedRect(CRect& output, const CRect inputs[2]) { CombineRects(output, inputs[0], inputs[1]); }
    virtual CmdResult Execute(CVideoFrame*& out, CVideoFrame* in0, CVideoFrame* in1) = 0;
    // The union by default.
    virtual void CombineRects(CRect& output, const CRect& in0, const CRect& in1) { output.UnionRect(in0, in1); }
};

} // namespace QuarnAV::Cmd::Video
