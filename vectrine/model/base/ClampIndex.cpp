/*
 * Holds an index within bounds by passing the work to Q2DClampIndex.
 */
#include "model/base/ClampIndex.h"

#include <Q2DFixedAngle.h>

int ClampIndex(int low, int value, int high)
{
    return Q2DClampIndex(low, value, high);
}
