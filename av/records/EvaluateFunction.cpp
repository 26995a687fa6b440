/*
 * Shapes the linear fraction between two keys; the last curve slows to a standstill halfway,
 * giving 0.4375 at x = 0.25 and 0.5 at x = 0.5.
 */
#include "records/EvaluateFunction.h"

namespace QuarnAV {

double EvaluateFunction(KeyInterpolation kind, double x)
{
    switch (kind) {
    case KeyInterpolation_Jump: return 1.0;
    case KeyInterpolation_Hold: return 0.0;
    case KeyInterpolation_EaseIn: return x * x;
    case KeyInterpolation_EaseOut: return x * (2.0 - x);
    case KeyInterpolation_EaseInOut: return x * x * (3.0 - 2.0 * x);
    case KeyInterpolation_EaseOutIn: return x * (4.0 * x * x - 6.0 * x + 3.0);
    default: return x;
    }
}

} // namespace QuarnAV
