// The clocks that pace the null sound device: the monotonic clock, and a
// stepped clock that moves only when a test moves it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vn::sound {

constexpr uint64_t kNever = UINT64_MAX;

class SoundClock {
public:
    virtual ~SoundClock() = default;
    // Nanoseconds.
    virtual uint64_t Now() const = 0;
    // Waits under lock until woken through cv or until the clock reaches the
    // deadline (kNever: only when woken).
    virtual void WaitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &cv, uint64_t deadline) = 0;
    virtual bool IsStepped() const { return false; }
};

SoundClock &MonotonicClock();
SoundClock &SteppedClock();

// Moves the stepped clock on; returns the new time.
uint64_t StepSteppedClock(uint64_t nanoseconds);
// Whether null devices opened now use the stepped clock.
bool SteppedClockChosen();
void ChooseSteppedClock(bool stepped);

} // namespace vn::sound
