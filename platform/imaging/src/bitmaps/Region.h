// A bitmap's region: one byte a pixel (1 inside), picture rows from the top.
#pragma once

#include <vnimaging.h>

#include <vector>

struct _IMGREGION {
    LONG Width = 0;
    LONG Height = 0;
    std::vector<BYTE> Inside;
};

namespace imaging {

// A copy of the part of a region from (left, top) of the size; null when
// there is none or no memory.
_IMGREGION* CopyRegion(const _IMGREGION* region, LONG left, LONG top, LONG width, LONG height);

} // namespace imaging
