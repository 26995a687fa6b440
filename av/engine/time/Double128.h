// A tick count with the part of a tick that scaling leaves over: an integer plus a
// double fraction. Scaling ticks in plain doubles loses whole ticks beyond a few
// days; this keeps the integer exact and the remainder as fine as a double allows.
#pragma once

#include "engine/base/EngineForward.h"
#include "engine/time/Rounding.h"

#include <concepts>

namespace QuarnAV {

class CDouble128
{
public:
    CDouble128() = default;
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    CDouble128(T integer) : m_integer(LONGLONG(integer)) {}
    CDouble128(double value);
    CDouble128(LONGLONG integer, double fraction);

    LONGLONG GetInteger() const { return m_integer; }
    double GetFraction() const { return m_fraction; }
    // Explicit: a silent trip through double is exactly what this type avoids.
    explicit operator double() const { return double(m_integer) + m_fraction; }

    CDouble128 operator-() const;
    // Exact comparison of both parts: 1 + (-0.5) is not 0 + 0.5.
    bool operator==(const CDouble128& other) const;
    bool operator!=(const CDouble128& other) const { return !(*this == other); }

    CDouble128& operator+=(const CDouble128& other);
    CDouble128& operator-=(const CDouble128& other);
    CDouble128& operator*=(const CDouble128& other);

    friend CDouble128 operator+(CDouble128 a, const CDouble128& b) { return a += b; }
    friend CDouble128 operator-(CDouble128 a, const CDouble128& b) { return a -= b; }
    friend CDouble128 operator+(CDouble128 a, double b) { return a += CDouble128(b); }
    friend CDouble128 operator*(CDouble128 a, const CDouble128& b) { return a *= b; }
    friend CDouble128 operator*(const CDouble128& a, double x);
    friend CDouble128 operator*(double x, const CDouble128& a) { return a * x; }
    friend CDouble128 operator/(const CDouble128& a, const CDouble128& b);
    friend CDouble128 operator/(double x, const CDouble128& b);
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    friend CDouble128 operator/(T n, const CDouble128& b) { return DivideInteger(LONGLONG(n), b); }

    // x * n formed exactly and split toward zero into integer and remainder.
    static CDouble128 Multiply(double x, const LONGLONG& n);

    // The integer part plus the fraction rounded by the mode; toward zero rounds the
    // whole value, so 5 + (-0.3) gives 4. Modes outside the five give 0.
    LONGLONG Round(Round_Mode mode) const;

    // Raw parts, not normalised: the archive form is read back this way.
    static CDouble128 FromParts(LONGLONG integer, double fraction);

private:
    void SetAndNormalize(LONGLONG& integer, double fraction);
    static CDouble128 DivideInteger(LONGLONG n, const CDouble128& b);

    LONGLONG m_integer { 0 };
    double m_fraction { 0.0 };
};

// The archive form: a 32-bit 1, the 64-bit integer part and the 8-byte fraction;
// read back exactly as written.
CArchive& operator<<(CArchive& ar, const CDouble128& value);
CArchive& operator>>(CArchive& ar, CDouble128& value);

} // namespace QuarnAV
