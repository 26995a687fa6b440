/*
 * Wraps the frame from Produce in a new item and sets it on output 0 when the answer is Done;
 * otherwise the output is left untouched.
 */
#include "Cmd/Audio/SourceCmd.h"

#include "Cmd/Audio/AudioData.h"
#include "Cmd/core/Pin.h"

namespace QuarnAV::Cmd::Audio {

IMPLEMENT_DYNAMIC(CSourceCmd, CAudioCmd)

CmdResult CSourceCmd::Execute()
{
    Kernel::CPtr<CAudioData> item(new CAudioData);
    Kernel::CPtr<CAudioFrame> frame;
    const CmdResult result = Produce(frame);
    if (result == CmdResult::Done) {
        item->SetFrame(frame);
        GetOutput(0)->SetData(item);
    }
    return result;
}

} // namespace QuarnAV::Cmd::Audio
