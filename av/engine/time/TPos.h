// A point in time in ticks, on a timeline or in a media stream. Positions differ by
// durations and move by them; they do not add to each other.
#pragma once

#include "engine/time/TDur.h"

#include <type_traits>

namespace QuarnAV {

class CTPos : public CTBase
{
public:
    CTPos() = default;
    // Only by name: a bare number is not a position.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    explicit CTPos(T ticks) : CTBase(LONGLONG(ticks)) {}
    explicit CTPos(double seconds) { SetSeconds(seconds); }

    CTPos& operator+=(const CTDur& d) { m_ticks = LONGLONG(ULONGLONG(m_ticks) + ULONGLONG(d.Ticks())); return *this; }
    CTPos& operator-=(const CTDur& d) { m_ticks = LONGLONG(ULONGLONG(m_ticks) - ULONGLONG(d.Ticks())); return *this; }
    CTPos& operator++() { return *this += CTDur(1); }
    CTPos& operator--() { return *this -= CTDur(1); }
    CTPos operator++(int) { CTPos old = *this; ++*this; return old; }
    CTPos operator--(int) { CTPos old = *this; --*this; return old; }

    friend CTPos operator+(CTPos a, const CTDur& d) { return a += d; }
    friend CTPos operator+(const CTDur& d, CTPos a) { return a += d; }
    friend CTPos operator-(CTPos a, const CTDur& d) { return a -= d; }
    friend CTDur operator-(const CTPos& a, const CTPos& b)
    {
        return CTDur(LONGLONG(ULONGLONG(a.m_ticks) - ULONGLONG(b.m_ticks)));
    }

    friend bool operator==(const CTPos& a, const CTPos& b) { return a.m_ticks == b.m_ticks; }
    friend std::strong_ordering operator<=>(const CTPos& a, const CTPos& b) { return a.m_ticks <=> b.m_ticks; }
};

// What the two types allow and what they refuse (a sum of positions, a scaled
// position such as `CTDur d = pos * 3`, a silent trip to or from a number),
// checked wherever they are used.
namespace Detail {
template <class A, class B>
concept CanAdd = requires(A a, B b) { a + b; };
template <class A, class B>
concept CanMultiply = requires(A a, B b) { a * b; };
template <class A, class B>
concept CanOrder = requires(A a, B b) { a < b; };
} // namespace Detail

static_assert(std::is_same_v<decltype(CTPos() - CTPos()), CTDur>);
static_assert(std::is_same_v<decltype(CTPos() + CTDur()), CTPos>);
static_assert(std::is_same_v<decltype(CTDur() * 3), CTDur>);
static_assert(Detail::CanAdd<CTDur, CTDur> && Detail::CanMultiply<CTDur, int> && Detail::CanOrder<CTPos, CTPos>);
static_assert(std::is_constructible_v<CTPos, LONGLONG> && std::is_constructible_v<CTDur, int>);
static_assert(!Detail::CanAdd<CTPos, CTPos>);
static_assert(!Detail::CanMultiply<CTPos, int>);
static_assert(!Detail::CanMultiply<CTDur, double>);
static_assert(!Detail::CanOrder<CTPos, CTDur>);
static_assert(!Detail::CanOrder<CTPos, LONGLONG>);
static_assert(!std::is_convertible_v<CTPos, LONGLONG> && !std::is_convertible_v<CTDur, LONGLONG>);
static_assert(!std::is_convertible_v<LONGLONG, CTPos> && !std::is_convertible_v<LONGLONG, CTDur>);
static_assert(!std::is_convertible_v<CTPos, CTDur> && !std::is_convertible_v<CTDur, CTPos>);
static_assert(!std::is_convertible_v<CTPos, double> && !std::is_constructible_v<LONGLONG, CTPos>);

} // namespace QuarnAV
