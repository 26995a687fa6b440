// Integer helpers shared by the engine's time and geometry arithmetic: wrapping
// 64-bit sums and products (tick arithmetic wraps, it never traps) and the
// saturating conversion of a rounded double to an integer, so that an infinite
// or NaN intermediate gives a defined value instead of undefined behaviour.
#pragma once

#include <windef.h>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace QuarnAV::Detail {

inline LONGLONG WrapAdd(LONGLONG a, LONGLONG b) { return LONGLONG(ULONGLONG(a) + ULONGLONG(b)); }
inline LONGLONG WrapSub(LONGLONG a, LONGLONG b) { return LONGLONG(ULONGLONG(a) - ULONGLONG(b)); }
inline LONGLONG WrapMul(LONGLONG a, LONGLONG b) { return LONGLONG(ULONGLONG(a) * ULONGLONG(b)); }
inline LONGLONG WrapNeg(LONGLONG a) { return LONGLONG(0ULL - ULONGLONG(a)); }

// Keeps the low 64 bits, as the 64-bit arithmetic it replaces would.
inline LONGLONG Wrap128(__int128 v) { return LONGLONG(ULONGLONG((unsigned __int128)v)); }

// x must already be a whole number (or not finite). NaN gives 0.
template <class Float>
inline LONGLONG SaturateToInt64(Float x)
{
    constexpr Float two63 = Float(9223372036854775808.0);
    if (x != x)
        return 0;
    if (x >= two63)
        return std::numeric_limits<LONGLONG>::max();
    if (x < -two63)
        return std::numeric_limits<LONGLONG>::min();
    return LONGLONG(x);
}

inline LONG SaturateToInt32(LONGLONG v)
{
    if (v > std::numeric_limits<LONG>::max())
        return std::numeric_limits<LONG>::max();
    if (v < std::numeric_limits<LONG>::min())
        return std::numeric_limits<LONG>::min();
    return LONG(v);
}

inline LONGLONG Saturate128(__int128 v)
{
    if (v > std::numeric_limits<LONGLONG>::max())
        return std::numeric_limits<LONGLONG>::max();
    if (v < std::numeric_limits<LONGLONG>::min())
        return std::numeric_limits<LONGLONG>::min();
    return LONGLONG(v);
}

// Division rounded toward minus infinity; d > 0.
inline __int128 FloorDiv(__int128 n, __int128 d)
{
    __int128 q = n / d;
    if ((n % d) != 0 && n < 0)
        --q;
    return q;
}

// The two 32-bit halves of a double's bit pattern, combined.
inline DWORD HashOfDouble(double value)
{
    ULONGLONG bits = std::bit_cast<ULONGLONG>(value);
    return DWORD(bits) ^ DWORD(bits >> 32);
}

} // namespace QuarnAV::Detail
