/*
 * Runs a source: the derived Execute makes the frame, its one reference is taken over even on
 * failure, and output 0 receives it.
 */
#include "Cmd/Video/VideoSourceCmd.h"

#include "Cmd/Video/VideoData.h"

namespace QuarnAV::Cmd::Video {

IMPLEMENT_DYNAMIC(CVideoSourceCmd, CVideoCmd)

CmdResult CVideoSourceCmd::Execute()
{
    CVideoFrame* produced = nullptr;
    const CmdResult result = Execute(produced);
    Kernel::CPtr<CVideoFrame> hold;
    hold.Attach(produced);
    if (result != CmdResult::Done)
        return result;
    return PlaceOutput(0, hold) ? CmdResult::Done : CmdResult::Failed;
}

} // namespace QuarnAV::Cmd::Video
