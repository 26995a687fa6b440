/*
 * Carries out arithmetic on an integer plus a fraction so that the whole part survives scaling.
 * Products and quotients are split toward zero into whole and remainder, and sums then move whole
 * units out of the fraction into the integer. Finite products are formed in 128-bit integers,
 * while quotients go through long double. Integer sums wrap, but a split too large for 64 bits
 * saturates.
 */
#include "engine/time/Double128.h"
#include "engine/base/EngineMath.h"

#include <cmath>

namespace QuarnAV {

using namespace Detail;

namespace {

// A finite double as m * 2^e with m a 53-bit integer.
struct Mantissa {
    LONGLONG m;
    int e;
};

Mantissa Decompose(double x)
{
    // frexp gives |f| in [0.5, 1), so f * 2^53 is whole and the cast loses nothing: 3.0 is 0.75 *
    // 2^2 and gives m = 0.75 * 2^53, e = -51. Callers must rule out NaN and infinity first.
    int e = 0;
    double f = std::frexp(x, &e);
    return { LONGLONG(std::ldexp(f, 53)), e - 53 };
}

// mant * 2^exp, truncated toward zero into integer and remainder. The remainder is
// exact until its conversion to double, so the split is that of the exact product.
CDouble128 SplitScaled(__int128 mant, int exp)
{
    if (mant == 0)
        return {};
    if (exp >= 0) {
        __int128 limit = __int128(std::numeric_limits<LONGLONG>::max());
        __int128 mag = mant < 0 ? -mant : mant;
        // Shifting the limit down instead of the magnitude up keeps the test itself from
        // overflowing.
        if (exp >= 63 || mag > (limit >> exp))
            return CDouble128::FromParts(mant < 0 ? std::numeric_limits<LONGLONG>::min()
                                                  : std::numeric_limits<LONGLONG>::max(),
                                         0.0);
        return CDouble128::FromParts(LONGLONG(mant << exp), 0.0);
    }
    int shift = -exp;
    if (shift >= 120) // |mant| < 2^117: nothing of it is whole
        return CDouble128::FromParts(0, std::ldexp(double(mant), exp));
    __int128 unit = __int128(1) << shift;
    __int128 q = mant / unit; // truncates toward zero
    // Both parts take the product's sign: mant -5 with exp -1 has unit 2, q = -2 and r = -1,
    // giving -2 and -0.5.
    __int128 r = mant - q * unit;
    return CDouble128::FromParts(Saturate128(q), std::ldexp(double(r), exp));
}

CDouble128 SplitProduct(double a, double b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return CDouble128::FromParts(0, a * b);
    Mantissa ma = Decompose(a), mb = Decompose(b);
    return SplitScaled(__int128(ma.m) * mb.m, ma.e + mb.e);
}

// Quotients have no finite exact form; the extended-precision intermediate keeps the
// whole part exact and the remainder finer than a double.
CDouble128 SplitQuotient(long double num, double den)
{
    long double q = num / den;
    // A zero divisor ends here, its infinity or NaN held in the fraction.
    if (!std::isfinite(q))
        return CDouble128::FromParts(0, double(q));
    long double whole = std::trunc(q);
    return CDouble128::FromParts(SaturateToInt64(whole), double(q - whole));
}

} // namespace

CDouble128::CDouble128(double value)
{
    // SetAndNormalize may write through its reference, so it needs a named variable.
    LONGLONG zero = 0;
    SetAndNormalize(zero, value);
}

CDouble128::CDouble128(LONGLONG integer, double fraction)
{
    SetAndNormalize(integer, fraction);
}

CDouble128 CDouble128::FromParts(LONGLONG integer, double fraction)
{
    CDouble128 v;
    v.m_integer = integer;
    v.m_fraction = fraction;
    return v;
}

void CDouble128::SetAndNormalize(LONGLONG& integer, double fraction)
{
    if (fraction > -1.0 && fraction < 1.0) {
        m_integer = integer;
        m_fraction = fraction;
        return;
    }
    // Only whole units move, so 3 and 2.75 become 5 and 0.75, while 5 and -0.3 stay as they are:
    // the parts may differ in sign.
    double whole = std::trunc(fraction);
    integer = WrapAdd(integer, SaturateToInt64(whole));
    m_integer = integer;
    m_fraction = fraction - whole;
}

CDouble128 CDouble128::operator-() const
{
    return FromParts(WrapNeg(m_integer), -m_fraction);
}

bool CDouble128::operator==(const CDouble128& other) const
{
    return m_integer == other.m_integer && m_fraction == other.m_fraction;
}

CDouble128& CDouble128::operator+=(const CDouble128& other)
{
    LONGLONG integer = WrapAdd(m_integer, other.m_integer);
    SetAndNormalize(integer, m_fraction + other.m_fraction);
    return *this;
}

CDouble128& CDouble128::operator-=(const CDouble128& other)
{
    LONGLONG integer = WrapSub(m_integer, other.m_integer);
    SetAndNormalize(integer, m_fraction - other.m_fraction);
    return *this;
}

CDouble128& CDouble128::operator*=(const CDouble128& other)
{
    // The old parts are still needed once *this is overwritten. The four partial products are
    // added in turn: 2.5 * 4.25 is 8 + 0.5 + 2 + 0.125 = 10.625.
    const CDouble128 a = *this;
    const CDouble128& b = other;
    *this = FromParts(WrapMul(a.m_integer, b.m_integer), 0.0);
    *this += Multiply(b.m_fraction, a.m_integer);
    *this += Multiply(a.m_fraction, b.m_integer);
    *this += CDouble128(a.m_fraction * b.m_fraction);
    return *this;
}

CDouble128 operator*(const CDouble128& a, double x)
{
    return SplitProduct(double(a), x);
}

CDouble128 operator/(const CDouble128& a, const CDouble128& b)
{
    double value = double(b);
    // Dividing the parts separately keeps a small fraction from vanishing beside a large integer:
    // 7.5 / 2 adds 0.25 to 3.5.
    CDouble128 result = SplitQuotient(a.m_fraction, value);
    result += SplitQuotient((long double)a.m_integer, value);
    return result;
}

CDouble128 operator/(double x, const CDouble128& b)
{
    return SplitQuotient(x, double(b));
}

CDouble128 CDouble128::DivideInteger(LONGLONG n, const CDouble128& b)
{
    return SplitQuotient((long double)n, double(b));
}

CDouble128 CDouble128::Multiply(double x, const LONGLONG& n)
{
    if (!std::isfinite(x))
        return FromParts(0, x * double(n));
    Mantissa mx = Decompose(x);
    return SplitScaled(__int128(mx.m) * n, mx.e);
}

LONGLONG CDouble128::Round(Round_Mode mode) const
{
    switch (mode) {
    case Round_NearestEven: return WrapAdd(m_integer, RoundNearestEven(m_fraction));
    case Round_Down: return WrapAdd(m_integer, RoundDown(m_fraction));
    case Round_Up: return WrapAdd(m_integer, RoundUp(m_fraction));
    case Round_NearestTiesUp: return WrapAdd(m_integer, RoundTiesUp(m_fraction));
    case Round_TowardZero: {
        // The fraction may carry the other sign (5 and -0.3 are 4.7), so the integer
        // part alone is not the truncation of the value.
        double whole = std::trunc(m_fraction);
        LONGLONG t = WrapAdd(m_integer, SaturateToInt64(whole));
        double rest = m_fraction - whole;
        // For 5 and -0.3, t is 5 and rest -0.3, so t steps back to 4; -5 and 0.3 give -4. At t = 0
        // the value is already within one of zero.
        if (t > 0 && rest < 0.0)
            --t;
        else if (t < 0 && rest > 0.0)
            ++t;
        return t;
    }
    }
    return 0;
}

} // namespace QuarnAV
