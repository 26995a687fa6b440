#include "model/fills/WinDEFillBitmap.h"

#include "model/fills/ColourRamp.h"

#include <vector>

IMPLEMENT_SERIAL(WinDEFillBitmap, WinDEFillGradient, VERSIONABLE_SCHEMA | 10)

WinDEFillBitmap::WinDEFillBitmap() : WinDEFillBitmapOf(FillKind_Bitmap, 3)
{
    SetDefaultPoints({ CPoint(500, 500), CPoint(1000, 500), CPoint(500, 1000) });
}

void WinDEFillBitmap::Colourise(Kernel::CBaseBitmap* bitmap)
{
    std::vector<COLORREF> colours;
    GetShadedColours(colours);
    std::vector<int> positions;
    GetPositions(positions);
    ColouriseByLuminance(bitmap, colours.data(), positions.data(), int(colours.size()));
}
