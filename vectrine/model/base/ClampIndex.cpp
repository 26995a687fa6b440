#include "model/base/ClampIndex.h"

int ClampIndex(int low, int value, int high)
{
    if (value < low)
        return low;
    if (value >= high)
        return high - 1;
    return value;
}
