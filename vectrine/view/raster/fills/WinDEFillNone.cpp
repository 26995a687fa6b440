/*
 * Paints the bitmap plain white; the three flags make no difference to it.
 */
#include "view/raster/fills/WinDEFillNone.h"

#include "view/raster/ramps/ColourRamp.h"

IMPLEMENT_SERIAL(WinDEFillNone, WinDEFill, VERSIONABLE_SCHEMA | 10)

void WinDEFillNone::Render(Kernel::CBaseBitmap* bitmap, bool, bool, bool)
{
    FillBitmapWithColour(bitmap, RGB(255, 255, 255));
}
