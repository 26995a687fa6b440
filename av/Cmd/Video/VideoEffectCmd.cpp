/*
 * Runs a one-input command: an identity passes the input item itself on, otherwise the derived
 * Execute makes a frame that goes to output 0.
 */
#include "Cmd/Video/VideoEffectCmd.h"

#include "Cmd/Video/VideoData.h"
#include "Cmd/core/Pin.h"

namespace QuarnAV::Cmd::Video {

IMPLEMENT_DYNAMIC(CVideoEffectCmd, CVideoCmd)

CmdResult CVideoEffectCmd::Execute()
{
    CVideoData* input = GetInputData(0);
    if (!input)
        return CmdResult::Failed;
    if (IsIdentity())
        return GetOutput(0)->SetData(input) ? CmdResult::Done : CmdResult::Failed;
    CVideoFrame* produced = nullptr;
    const CmdResult result = Execute(produced, input->GetFrame());
    Kernel::CPtr<CVideoFrame> hold;
    // Attach takes over the returned reference before the result is checked, so a failing command
    // leaks no frame.
    hold.Attach(produced);
    if (result != CmdResult::Done)
        return result;
    return PlaceOutput(0, hold) ? CmdResult::Done : CmdResult::Failed;
}

void CVideoEffectCmd::GetRequiredInputRects(CRect inputs[], const CRect outputs[])
{
    GetRequiredRect(inputs[0], outputs[0]);
}

} // namespace QuarnAV::Cmd::Video
