/*
 * Runs a derived class's two-frame Execute on the inputs' frames and places the result on output
 * 0. Both input items must be present.
 */
#include "Cmd/Video/BlendCmd.h"

#include "Cmd/Video/VideoData.h"

namespace QuarnAV::Cmd::Video {

IMPLEMENT_DYNAMIC(CBlendCmd, CVideoCmd)

CmdResult CBlendCmd::Execute()
{
    CVideoData* first = GetInputData(0);
    CVideoData* second = GetInputData(1);
    if (!first || !second)
        return CmdResult::Failed;
    CVideoFrame* produced = nullptr;
    const CmdResult result = Execute(produced, first->GetFrame(), second->GetFrame());
    Kernel::CPtr<CVideoFrame> hold;
    // Takes over the reference Execute returned, before the result is looked at, so the frame is
    // released on every path.
    hold.Attach(produced);
    if (result != CmdResult::Done)
        return result;
    return PlaceOutput(0, hold) ? CmdResult::Done : CmdResult::Failed;
}

void CBlendCmd::GetRequiredInputRects(CRect inputs[], const CRect outputs[])
{
    GetRequiredRects(inputs, outputs[0]);
}

void CBlendCmd::GetRequiredRects(CRect inputs[2], const CRect& output)
{
    inputs[0] = output;
    inputs[1] = output;
}

} // namespace QuarnAV::Cmd::Video
