/*
 * Selects which floating-point exceptions trap and tests for infinities. Callers name the
 * exceptions to trap, while a set bit in the control word masks one, so the values are inverted on
 * the way in and out. SetFPExceptions returns the previous set, which can be passed back later to
 * restore it.
 */
#include "Common/FPExcept.h"

#include <crtfloat.h>

#include <cmath>
#include <limits>

namespace {

struct Flag {
    int ours;
    unsigned int mask;  // the control word's bit
};

constexpr Flag kFlags[] = {
    { QCFPExcept::Invalid, _EM_INVALID },     { QCFPExcept::DivideByZero, _EM_ZERODIVIDE },
    { QCFPExcept::Overflow, _EM_OVERFLOW },   { QCFPExcept::Underflow, _EM_UNDERFLOW },
    { QCFPExcept::Inexact, _EM_INEXACT },
};

unsigned int ToMasks(int ours)
{
    unsigned int masks = 0;
    for (const Flag& flag : kFlags)
        if (ours & flag.ours)
            masks |= flag.mask;
    return masks;
}

// The reverse of ToMasks; mask bits without a table entry are left out.
int FromMasks(unsigned int masks)
{
    int ours = 0;
    for (const Flag& flag : kFlags)
        if (masks & flag.mask)
            ours |= flag.ours;
    return ours;
}

} // namespace

int QCFPExcept::SetFPExceptions(int trapped, bool clearPending)
{
    const int before = GetFPExceptions();
    // Pending flags go first, or unmasking one would raise it at once.
    if (clearPending)
        _clearfp();
    // A set bit masks the exception: everything not trapped is masked.
    _controlfp(_MCW_EM & ~ToMasks(trapped), _MCW_EM);
    return before;
}

int QCFPExcept::GetFPExceptions()
{
    // A zero mask makes _controlfp change nothing and return the current word. If only
    // _EM_ZERODIVIDE is clear in it, the result is DivideByZero.
    return FromMasks(_MCW_EM & ~_controlfp(0, 0));
}

double QCFPExcept::GetInfinityDouble(bool negative)
{
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

bool QCFPExcept::IsPlusInfinity(double value)
{
    // The sign test alone would accept any positive number, and isinf alone both infinities.
    return std::isinf(value) && value > 0;
}

bool QCFPExcept::IsMinusInfinity(double value)
{
    return std::isinf(value) && value < 0;
}
