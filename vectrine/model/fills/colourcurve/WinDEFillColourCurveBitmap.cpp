#include "model/fills/colourcurve/WinDEFillColourCurveBitmap.h"

#include "model/fills/ColourCurve.h"
#include "model/fills/ColourRamp.h"

#include <vector>

IMPLEMENT_SERIAL(WinDEFillColourCurveBitmap, WinDEFillColourCurve, VERSIONABLE_SCHEMA | 10)

WinDEFillColourCurveBitmap::WinDEFillColourCurveBitmap() : WinDEFillBitmapOf(FillKind_ColourCurveBitmap, 3)
{
    SetDefaultPoints({ CPoint(500, 500), CPoint(1000, 500), CPoint(500, 1000) });
}

void WinDEFillColourCurveBitmap::Colourise(Kernel::CBaseBitmap* bitmap)
{
    std::vector<COLORREF> colours;
    GetShadedColours(colours);
    std::vector<CColourCurve> curves(m_curves.GetSize());
    CopyCurvesTo(curves.data());
    ColouriseByLuminance(bitmap, colours.data(), curves.data(), int(colours.size()));
}
