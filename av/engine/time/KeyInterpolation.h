// The shape of the segment from one key to the next.
#pragma once

#include <windef.h>

namespace QuarnAV {

enum KeyInterpolation : LONG {
    KeyInterpolation_Jump = 0,      // the next value at once
    KeyInterpolation_Hold = 1,
    KeyInterpolation_Linear = 2,
    KeyInterpolation_EaseIn = 3,    // x^2
    KeyInterpolation_EaseOut = 4,   // x(2 - x)
    KeyInterpolation_EaseInOut = 5, // x^2(3 - 2x)
    KeyInterpolation_EaseOutIn = 6, // x(4x^2 - 6x + 3)
};

} // namespace QuarnAV
