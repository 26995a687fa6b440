// Floating-point exception settings of the calling thread, and the infinities
// the engine uses for silence and full scale.
#pragma once

#include "CommonForward.h"

class QCFPExcept
{
public:
    QCFPExcept() = delete;

    enum : int { Invalid = 0x01, DivideByZero = 0x02, Overflow = 0x04, Underflow = 0x08, Inexact = 0x10 };

    // trapped: the exceptions that raise a signal (0, the default mode: none,
    // results become infinities and NaNs). clearPending drops the exception
    // flags already raised. Returns the set trapped before.
    static int SetFPExceptions(int trapped, bool clearPending);
    static int GetFPExceptions();

    static double GetInfinityDouble(bool negative);
    static bool IsPlusInfinity(double value);
    static bool IsMinusInfinity(double value);
};
