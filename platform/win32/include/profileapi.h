// The high-resolution counter: a monotonic clock counted at 10 MHz.
#pragma once
#include "windef.h"

BOOL QueryPerformanceCounter(LARGE_INTEGER *lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER *lpFrequency);
