// An audio command that makes a frame from nothing upstream (no input, one
// output): silence, a mask, samples of a file.
#pragma once

#include "Cmd/Audio/AudioCmd.h"

#include <Kernel/Ptr.h>

namespace QuarnAV::Cmd::Audio {

class CSourceCmd : public CAudioCmd
{
    DECLARE_DYNAMIC(CSourceCmd)

public:
    CSourceCmd() : CAudioCmd(0, 1) {}

    // A new item on the output, holding what Produce made, once it is done.
    CmdResult Execute() override;

    // Done may leave out null (a result that needs no samples); Pending means
    // ask again later.
    virtual CmdResult Produce(Kernel::CPtr<CAudioFrame>& out) = 0;
};

} // namespace QuarnAV::Cmd::Audio
