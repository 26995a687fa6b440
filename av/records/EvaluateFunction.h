// The shape of a key segment: the linear fraction x of a position between two keys
// becomes the fraction by which the values are mixed. Values of x outside 0 to 1
// are shaped by the same formulas.
#pragma once

#include "engine/time/KeyInterpolation.h"

namespace QuarnAV {

// 0: 1; 1: 0; 3: x^2; 4: x(2 - x); 5: x^2(3 - 2x); 6: x(4x^2 - 6x + 3); any other
// kind, 2 among them: x.
double EvaluateFunction(KeyInterpolation kind, double x);

} // namespace QuarnAV
