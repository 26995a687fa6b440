/*
 * Blends three corner levels over a tile. WinDETransGradient::Render supplies the greys and
 * points, and this class replaces the base layout with corners instead of a centre and axes.
 */
#include "model/transparency/WinDETransThreeColour.h"

#include "model/fills/patterns/CornerColours.h"

#include <afxarchive.h>

IMPLEMENT_SERIAL(WinDETransThreeColour, WinDETransGradient, VERSIONABLE_SCHEMA | 10)

WinDETransThreeColour::WinDETransThreeColour() : WinDETransGradient(TransKind_ThreeColour, 3)
{
    // Drops the two stops of the base constructor, leaving exactly three.
    RemoveAllStops();
    AddStop(0, 0);
    AddStop(0, 50);
    AddStop(255, 100);
    SetDefaultPoints({ CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000) });
}

void WinDETransThreeColour::Serialize(CArchive& ar)
{
    WinDETransGradient::Serialize(ar);
    // Replaces the stops just read by the base part; the level bytes follow the points.
    if (ar.IsLoading() && m_version <= 12)
        ReadLevelBytes(ar, { 0, 50, 100 });
}

void WinDETransThreeColour::SetFromRect(const CRect& rect)
{
    SetDefaultPoints({ CPoint(rect.left, rect.bottom), CPoint(rect.right, rect.bottom), CPoint(rect.left, rect.top) });
}

void WinDETransThreeColour::GetSwatchPoints(int width, int height, CPoint* points) const
{
    points[0] = CPoint(0, 0);
    points[1] = CPoint(width, 0);
    points[2] = CPoint(0, height);
}

// Levels go to corners by index, so the positions are not used.
void WinDETransThreeColour::RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* greys,
                                       const int*, int count)
{
    RenderThreeColourTiled(bitmap, points[0], points[1], points[2], greys, count);
}
