// The playback clock: where playback stands now, in timeline-independent ticks.
#pragma once

#include "engine/time/TPos.h"

namespace QuarnAV {

class CClock
{
public:
    virtual ~CClock() = default;
    virtual CTPos GetPlaybackTime() const = 0;
};

} // namespace QuarnAV
