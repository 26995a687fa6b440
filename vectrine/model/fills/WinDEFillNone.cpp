/*
 * Fills the bitmap with plain white, ignoring the strip and geometry flags.
 */
#include "model/fills/WinDEFillNone.h"

#include "model/fills/ColourRamp.h"

IMPLEMENT_SERIAL(WinDEFillNone, WinDEFill, VERSIONABLE_SCHEMA | 10)

void WinDEFillNone::Render(Kernel::CBaseBitmap* bitmap, bool, bool, bool)
{
    FillBitmapWithColour(bitmap, RGB(255, 255, 255));
}
