/*
 * Paints the given bitmap plain black, whatever the strip, geometry and cache flags.
 */
#include "model/transparency/WinDETransNone.h"

#include "model/fills/ColourRamp.h"

IMPLEMENT_SERIAL(WinDETransNone, WinDETrans, VERSIONABLE_SCHEMA | 10)

void WinDETransNone::Render(Kernel::CBaseBitmap* bitmap, bool, bool, bool)
{
    FillBitmapWithColour(bitmap, RGB(0, 0, 0));
}
