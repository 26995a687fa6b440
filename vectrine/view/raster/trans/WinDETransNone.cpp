/*
 * Paints the bitmap plain black; the three flags make no difference to it.
 */
#include "view/raster/trans/WinDETransNone.h"

#include "view/raster/ramps/ColourRamp.h"

IMPLEMENT_SERIAL(WinDETransNone, WinDETrans, VERSIONABLE_SCHEMA | 10)

void WinDETransNone::Render(Kernel::CBaseBitmap* bitmap, bool, bool, bool)
{
    FillBitmapWithColour(bitmap, RGB(0, 0, 0));
}
