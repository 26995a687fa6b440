// The floating-point control word over the thread's floating-point
// environment.
#include <crtfloat.h>

#include <cfenv>

namespace {

struct Exception {
    unsigned int bit;  // the same in the control and the status word
    int native;
};

// A bit without a row here is dropped by both conversions.
constexpr Exception kExceptions[] = {
    { _EM_INEXACT, FE_INEXACT },       { _EM_UNDERFLOW, FE_UNDERFLOW }, { _EM_OVERFLOW, FE_OVERFLOW },
    { _EM_ZERODIVIDE, FE_DIVBYZERO }, { _EM_INVALID, FE_INVALID },
};

int ToNative(unsigned int bits)
{
    int native = 0;
    for (const Exception &e : kExceptions)
        if (bits & e.bit)
            native |= e.native;
    return native;
}

unsigned int FromNative(int native)
{
    unsigned int bits = 0;
    for (const Exception &e : kExceptions)
        if (native & e.native)
            bits |= e.bit;
    return bits;
}

unsigned int ControlWord()
{
    const int trapped = fegetexcept();
    // A set bit means masked, the reverse of fegetexcept, hence the inversion; a failed query (-1)
    // counts as nothing trapped.
    return _MCW_EM & ~FromNative(trapped < 0 ? 0 : trapped);
}

} // namespace

unsigned int _controlfp(unsigned int newValue, unsigned int mask)
{
    // Bits outside _MCW_EM are ignored, and a mask left at zero makes the call a plain read.
    mask &= _MCW_EM;
    if (mask) {
        // With newValue 0 and mask _EM_ZERODIVIDE, that bit is cleared in word, so trapped gains
        // FE_DIVBYZERO and keeps what trapped before.
        const unsigned int word = (ControlWord() & ~mask) | (newValue & mask);
        const int trapped = ToNative(_MCW_EM & ~word);
        fedisableexcept(FE_ALL_EXCEPT & ~trapped);
        if (trapped)
            feenableexcept(trapped);
    }
    return ControlWord();
}

unsigned int _clearfp()
{
    // Read first, since the clear wipes the flags the caller gets back.
    const unsigned int before = _statusfp();
    std::feclearexcept(FE_ALL_EXCEPT);
    return before;
}

unsigned int _statusfp()
{
    return FromNative(std::fetestexcept(FE_ALL_EXCEPT));
}
