// The multimedia millisecond clock.
#pragma once
#include "windef.h"

DWORD timeGetTime();
