/*
 * Keeps two process-wide clocks and the flag that says which one is chosen. One reads steady_clock
 * and turns a deadline into a timed wait; the other is an atomic count of nanoseconds that starts
 * at 0 and moves only when stepped. StepSteppedClock notifies no condition variable, so whoever
 * steps the clock must then wake the threads waiting on it.
 */
#include "SoundClock.h"

#include <atomic>
#include <chrono>

namespace vn::sound {
namespace {

class Monotonic final : public SoundClock {
public:
    uint64_t Now() const override
    {
        // steady_clock is CLOCK_MONOTONIC here.
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    }
    void WaitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &cv, uint64_t deadline) override
    {
        if (deadline == kNever) {
            cv.wait(lock);
            return;
        }
        // A deadline already reached returns at once with the lock still held, so a caller waits
        // in a loop and looks at its state again.
        if (deadline <= Now())
            return;
        cv.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline)));
    }
};

// Its waiters are woken by the step itself (each device on it is told), so a
// wait here needs no timer.
class Stepped final : public SoundClock {
public:
    uint64_t Now() const override { return m_now.load(); }
    void WaitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &cv, uint64_t deadline) override
    {
        if (deadline != kNever && deadline <= Now())
            return;
        cv.wait(lock);
    }
    bool IsStepped() const override { return true; }
    uint64_t Step(uint64_t by) { return m_now += by; }

private:
    std::atomic<uint64_t> m_now { 0 };
};

Stepped &TheStepped()
{
    // Never deleted, so a thread still running at exit can go on using the clock.
    static auto *clock = new Stepped;
    return *clock;
}

std::atomic<bool> g_stepped { false };

} // namespace

SoundClock &MonotonicClock()
{
    static auto *clock = new Monotonic;
    return *clock;
}

SoundClock &SteppedClock() { return TheStepped(); }
uint64_t StepSteppedClock(uint64_t nanoseconds) { return TheStepped().Step(nanoseconds); }
bool SteppedClockChosen() { return g_stepped.load(); }
void ChooseSteppedClock(bool stepped) { g_stepped = stepped; }

} // namespace vn::sound
