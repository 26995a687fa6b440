// Samples travelling along an audio pin: a counted reference to one frame.
#pragma once

#include "Cmd/core/FrameData.h"

#include "engine/frames/AudioFrame.h"

namespace QuarnAV::Cmd::Audio {

class CAudioData : public Cmd::CFrameData<CAudioFrame, CAudioData>
{
    DECLARE_DYNAMIC(CAudioData)

public:
    using CFrameData::CFrameData;
};

} // namespace QuarnAV::Cmd::Audio
