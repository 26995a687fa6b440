// A length of time in ticks. Sums wrap on overflow like the 64-bit integers they are.
#pragma once

#include "engine/time/TBase.h"

#include <concepts>

namespace QuarnAV {

class CTDur : public CTBase
{
public:
    CTDur() = default;
    CTDur(const CTBase& other) : CTBase(other) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    CTDur(T ticks) : CTBase(LONGLONG(ticks)) {}
    explicit CTDur(double seconds) { SetSeconds(seconds); }

    CTDur& operator+=(const CTDur& d) { m_ticks = LONGLONG(ULONGLONG(m_ticks) + ULONGLONG(d.m_ticks)); return *this; }
    CTDur& operator-=(const CTDur& d) { m_ticks = LONGLONG(ULONGLONG(m_ticks) - ULONGLONG(d.m_ticks)); return *this; }
};

// Typed sums only for exact operand types; anything else falls back to the integers.
template <class D>
    requires std::same_as<D, CTDur>
inline CTDur operator+(CTDur a, const D& b) { return a += b; }
template <class D>
    requires std::same_as<D, CTDur>
inline CTDur operator-(CTDur a, const D& b) { return a -= b; }

} // namespace QuarnAV
