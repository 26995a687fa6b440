// The C run-time's floating-point control word, as far as its exception
// masks: a set bit masks that exception (the result becomes an infinity or a
// NaN), a clear one traps it. The masks belong to the calling thread. (The
// standard <float.h> keeps its name, so these live here.)
#pragma once

#define _EM_INEXACT 0x00000001u
#define _EM_UNDERFLOW 0x00000002u
#define _EM_OVERFLOW 0x00000004u
#define _EM_ZERODIVIDE 0x00000008u
#define _EM_INVALID 0x00000010u
#define _MCW_EM 0x0000001Fu

#define _SW_INEXACT 0x00000001u
#define _SW_UNDERFLOW 0x00000002u
#define _SW_OVERFLOW 0x00000004u
#define _SW_ZERODIVIDE 0x00000008u
#define _SW_INVALID 0x00000010u

// Sets the bits of mask to those of newValue; returns the control word now.
// _controlfp(0, 0) reads it.
unsigned int _controlfp(unsigned int newValue, unsigned int mask);
// Clears the exceptions raised so far; returns the status word before.
unsigned int _clearfp();
// The exceptions raised so far (_SW_ bits).
unsigned int _statusfp();
