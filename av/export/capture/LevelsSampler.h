// What the level meters of the user interface read: the channels of a
// stream and the level of one channel in decibels (minus infinity for
// silence or nothing to measure), around now over a window of engine time.
#pragma once

#include "engine/time/TPos.h"

namespace QuarnAV {

class CLevelsSampler
{
public:
    virtual unsigned short GetChannelCount(unsigned long stream) const = 0;
    virtual double GetLevel(unsigned long stream, unsigned short channel, CTPos* time) const = 0;
    virtual void Enable(bool on) = 0;
    virtual bool IsEnabled() const = 0;

protected:
    ~CLevelsSampler() = default;
};

} // namespace QuarnAV
