#include "Common/FPExcept.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

struct Flag {
    int ours;
    int native;
};

constexpr Flag kFlags[] = {
    { QCFPExcept::Invalid, FE_INVALID },
    { QCFPExcept::DivideByZero, FE_DIVBYZERO },
    { QCFPExcept::Overflow, FE_OVERFLOW },
    { QCFPExcept::Underflow, FE_UNDERFLOW },
    { QCFPExcept::Inexact, FE_INEXACT },
};

int ToNative(int ours)
{
    int native = 0;
    for (const Flag& flag : kFlags)
        if (ours & flag.ours)
            native |= flag.native;
    return native;
}

int FromNative(int native)
{
    int ours = 0;
    for (const Flag& flag : kFlags)
        if (native & flag.native)
            ours |= flag.ours;
    return ours;
}

} // namespace

int QCFPExcept::SetFPExceptions(int trapped, bool clearPending)
{
    const int before = GetFPExceptions();
    // Pending flags go first, or unmasking one would raise it at once.
    if (clearPending)
        std::feclearexcept(FE_ALL_EXCEPT);
    const int wanted = ToNative(trapped);
    fedisableexcept(FE_ALL_EXCEPT & ~wanted);
    if (wanted)
        feenableexcept(wanted);
    return before;
}

int QCFPExcept::GetFPExceptions()
{
    const int enabled = fegetexcept();
    return enabled < 0 ? 0 : FromNative(enabled);
}

double QCFPExcept::GetInfinityDouble(bool negative)
{
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

bool QCFPExcept::IsPlusInfinity(double value)
{
    return std::isinf(value) && value > 0;
}

bool QCFPExcept::IsMinusInfinity(double value)
{
    return std::isinf(value) && value < 0;
}
