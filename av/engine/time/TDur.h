// A length of time in ticks. Sums and multiples wrap on overflow like the 64-bit
// integers they are.
#pragma once

#include "engine/time/TBase.h"

#include <compare>
#include <concepts>

namespace QuarnAV {

class CTDur : public CTBase
{
public:
    CTDur() = default;
    // Only by name: a bare number is not a duration.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    explicit CTDur(T ticks) : CTBase(LONGLONG(ticks)) {}
    explicit CTDur(double seconds) { SetSeconds(seconds); }

    CTDur& operator+=(const CTDur& d) { m_ticks = LONGLONG(ULONGLONG(m_ticks) + ULONGLONG(d.m_ticks)); return *this; }
    CTDur& operator-=(const CTDur& d) { m_ticks = LONGLONG(ULONGLONG(m_ticks) - ULONGLONG(d.m_ticks)); return *this; }
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    CTDur& operator*=(T n)
    {
        m_ticks = LONGLONG(ULONGLONG(m_ticks) * ULONGLONG(LONGLONG(n)));
        return *this;
    }
    CTDur operator-() const { return CTDur(LONGLONG(0ULL - ULONGLONG(m_ticks))); }

    friend CTDur operator+(CTDur a, const CTDur& b) { return a += b; }
    friend CTDur operator-(CTDur a, const CTDur& b) { return a -= b; }
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    friend CTDur operator*(CTDur d, T n) { return d *= n; }
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    friend CTDur operator*(T n, CTDur d) { return d *= n; }

    friend bool operator==(const CTDur& a, const CTDur& b) { return a.m_ticks == b.m_ticks; }
    friend std::strong_ordering operator<=>(const CTDur& a, const CTDur& b) { return a.m_ticks <=> b.m_ticks; }
};

} // namespace QuarnAV
