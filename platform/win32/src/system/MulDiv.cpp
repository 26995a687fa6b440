/*
 * Computes nNumber * nNumerator / nDenominator through a 64-bit product; -1 reports a zero
 * denominator or an overflow.
 */
#include <windows.h>

#include <climits>
#include <cstdlib>

int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
    int64_t quotient = product / nDenominator;
    const int64_t remainder = product % nDenominator;
    // Halves round away from zero: 5 * 1 / 2 gives 3, and -5 gives -3.
    if (2 * std::llabs(remainder) >= std::llabs(static_cast<int64_t>(nDenominator)))
        quotient += ((product < 0) != (nDenominator < 0)) ? -1 : 1;
    if (quotient > INT_MAX || quotient < INT_MIN)
        return -1;
    return static_cast<int>(quotient);
}
