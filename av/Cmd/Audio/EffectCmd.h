// An audio command that turns one frame into another (one input, one output),
// working in the input's own frame when no one else holds it.
#pragma once

#include "Cmd/Audio/AudioCmd.h"

#include <Kernel/Ptr.h>

namespace QuarnAV::Cmd::Audio {

class CEffectCmd : public CAudioCmd
{
    DECLARE_DYNAMIC(CEffectCmd)

public:
    CEffectCmd() : CAudioCmd(1, 1) {}

    CmdResult Execute() override;

    virtual bool CanWorkInPlace() const { return true; }
    // Chooses where to write (the input frame itself, or a fresh frame of its
    // format) and has Process fill it.
    virtual CmdResult ProcessFrame(Kernel::CPtr<CAudioFrame>& out, CAudioFrame* in);
    // The effect's own work; the base does nothing and fails.
    virtual CmdResult Process(CAudioFrame* out, CAudioFrame* in) { return CmdResult::Failed; }
};

} // namespace QuarnAV::Cmd::Audio
