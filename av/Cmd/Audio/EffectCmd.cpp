/*
 * Runs a one-input effect: Execute passes the input item straight through for an identity effect
 * and otherwise publishes what ProcessFrame made, but only when it reports Done.
 */
#include "Cmd/Audio/EffectCmd.h"

#include "Cmd/Audio/AudioData.h"
#include "Cmd/core/Pin.h"

#include <new>

namespace QuarnAV::Cmd::Audio {

IMPLEMENT_DYNAMIC(CEffectCmd, CAudioCmd)

CmdResult CEffectCmd::Execute()
{
    CAudioData* input = GetInputData(0);
    if (!input)
        return CmdResult::Failed;
    if (IsIdentity()) {
        GetOutput(0)->SetData(input);
        return CmdResult::Done;
    }
    Kernel::CPtr<CAudioFrame> out;
    const CmdResult result = ProcessFrame(out, input->GetFrame());
    Kernel::CPtr<CAudioData> item(new CAudioData(out.Get()));
    if (result == CmdResult::Done)
        GetOutput(0)->SetData(item);
    return result;
}

CmdResult CEffectCmd::ProcessFrame(Kernel::CPtr<CAudioFrame>& out, CAudioFrame* in)
{
    if (!in)
        return CmdResult::Failed;
    // Working in place hands Process the same frame as out and in, so an override that reads
    // samples after overwriting them must refuse through CanWorkInPlace.
    if (in->GetContextCount() <= 1 && CanWorkInPlace())
        out = in;
    else
        out = in->Fresh();
    if (!out)
        return CmdResult::Failed;
    return Process(out, in);
}

} // namespace QuarnAV::Cmd::Audio
