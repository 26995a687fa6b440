#pragma once
#include "MacTypes.h"

// The whole part of a 16.16 value, rounded to nearest.
SInt32 Fix2Long(Fixed x);
inline Fixed Long2Fix(SInt32 x) { return Fixed(UInt32(x) << 16); }
