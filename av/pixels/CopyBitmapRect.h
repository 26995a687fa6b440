// Moves a rectangle of one engine bitmap into another of the same depth.
#pragma once

#include <Kernel/BaseBitmap.h>

namespace QuarnAV::Cmd {

// Copies the source rectangle (clipped to the source) into the destination,
// each pixel (x, y) landing at (x + dx, y + dy) (clipped to the destination).
// With clearRest set every destination byte that receives no pixel becomes 0.
// False, with nothing written, when the depths differ or either has no pixels.
bool CopyBitmapRect(Kernel::CBaseBitmap& destination, const Kernel::CBaseBitmap& source, const CRect& sourceRect,
                    LONG dx, LONG dy, bool clearRest);

} // namespace QuarnAV::Cmd
