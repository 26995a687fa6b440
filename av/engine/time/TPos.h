// A point in time in ticks, on a timeline or in a media stream.
#pragma once

#include "engine/time/TDur.h"

namespace QuarnAV {

class CTPos : public CTBase
{
public:
    CTPos() = default;
    CTPos(const CTBase& other) : CTBase(other) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    CTPos(T ticks) : CTBase(LONGLONG(ticks)) {}
    explicit CTPos(double seconds) { SetSeconds(seconds); }

    CTPos& operator+=(const CTDur& d) { m_ticks = LONGLONG(ULONGLONG(m_ticks) + ULONGLONG(LONGLONG(d))); return *this; }
    CTPos& operator-=(const CTDur& d) { m_ticks = LONGLONG(ULONGLONG(m_ticks) - ULONGLONG(LONGLONG(d))); return *this; }
    CTPos& operator++() { return *this += CTDur(1); }
    CTPos& operator--() { return *this -= CTDur(1); }
    CTPos operator++(int) { CTPos old = *this; ++*this; return old; }
    CTPos operator--(int) { CTPos old = *this; --*this; return old; }
};

template <class D>
    requires std::same_as<D, CTDur>
inline CTPos operator+(CTPos a, const D& d) { return a += d; }
template <class D>
    requires std::same_as<D, CTDur>
inline CTPos operator-(CTPos a, const D& d) { return a -= d; }
template <class P>
    requires std::same_as<P, CTPos>
inline CTDur operator-(const CTPos& a, const P& b)
{
    return CTDur(LONGLONG(ULONGLONG(LONGLONG(a)) - ULONGLONG(LONGLONG(b))));
}

} // namespace QuarnAV
