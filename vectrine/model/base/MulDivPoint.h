// Scales a point by a ratio, each coordinate through MulDiv (rounded, half
// away from zero), as HIMETRIC and document units convert.
#pragma once

#include <windef.h>

void MulDivPoint(POINT& destination, int multiplier, int divisor, const POINT& source);
