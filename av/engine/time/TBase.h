// A whole number of ticks. 8,820,000,000 ticks make one second, so frames at 25,
// 23.976 and 29.97 per second and samples at every common audio rate are whole
// tick counts and convert without drift. Positions and durations derive from it.
#pragma once

#include "engine/base/EngineForward.h"

namespace QuarnAV {

class CTBase
{
public:
    static constexpr LONGLONG TicksPerSecond = 8820000000LL;

    // The tick count. A time never becomes a number by itself: sums of positions
    // and scaled positions are mistakes the types catch.
    LONGLONG Ticks() const { return m_ticks; }
    LONGLONG GetSamples() const { return m_ticks; }
    void SetSamples(const LONGLONG& ticks) { m_ticks = ticks; }

    double GetSeconds() const;
    // Half a tick goes up, for negative times too.
    void SetSeconds(double seconds);
    LONGLONG Get100Nanoseconds() const { return m_ticks / 882; }
    void Set100Nanoseconds(LONGLONG units);
    LONGLONG GetMilliseconds() const { return m_ticks / 8820000; }

    DWORD GetHash() const { return DWORD(ULONGLONG(m_ticks)) ^ DWORD(ULONGLONG(m_ticks) >> 32); }

    // Counts of frames or samples at a rate. Standard rates convert exactly through
    // whole numbers; other rates go through floating point.
    LONGLONG GetSamplesAtRate(double rate) const;
    void SetSamplesAtRate(const LONGLONG& count, double rate);
    // The value held is a count at the rate and becomes ticks.
    void SetToStandardRate(double rate);
    // The value held is ticks and becomes a count at the rate.
    void SetFromStandardRate(double rate);

protected:
    CTBase() = default;
    explicit CTBase(LONGLONG ticks) : m_ticks(ticks) {}

    LONGLONG m_ticks { 0 };
};

// The archive form: a 32-bit 1, then the 64-bit tick count.
CArchive& operator<<(CArchive& ar, const CTBase& value);
CArchive& operator>>(CArchive& ar, CTBase& value);

} // namespace QuarnAV
