/*
 * Blends four corner levels over a tile spanned by three points. The base Render supplies greys
 * and points to RenderRamp, while this class adds its own corner order and the level bytes of
 * older streams.
 */
#include "model/transparency/WinDETransFourColour.h"

#include "model/fills/patterns/CornerColours.h"

#include <afxarchive.h>

IMPLEMENT_SERIAL(WinDETransFourColour, WinDETransGradient, VERSIONABLE_SCHEMA | 10)

WinDETransFourColour::WinDETransFourColour() : WinDETransGradient(TransKind_FourColour, 4)
{
    // The base constructor has already added two stops; without this there would be six.
    RemoveAllStops();
    AddStop(255, 0);
    AddStop(170, 33);
    AddStop(85, 67);
    AddStop(0, 100);
    SetDefaultPoints({ CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000), CPoint(1000, 1000) });
}

void WinDETransFourColour::Serialize(CArchive& ar)
{
    WinDETransGradient::Serialize(ar);
    // These bytes replace the stops the base part has just read, and they follow the points in the
    // stream.
    if (ar.IsLoading() && m_version <= 12)
        ReadLevelBytes(ar, { 0, 33, 67, 100 });
}

void WinDETransFourColour::SetFromRect(const CRect& rect)
{
    SetDefaultPoints({ CPoint(rect.left, rect.bottom), CPoint(rect.right, rect.bottom), CPoint(rect.left, rect.top),
                       CPoint(rect.right, rect.top) });
}

void WinDETransFourColour::GetCorners(CPoint& c0, CPoint& c1, CPoint& c2, CPoint& c3) const
{
    c0 = m_points[0], c1 = m_points[1], c2 = m_points[2], c3 = m_points[3];
}

void WinDETransFourColour::SetCorners(const CPoint& c0, const CPoint& c1, const CPoint& c2, const CPoint& c3)
{
    m_points[0] = c0, m_points[1] = c1, m_points[2] = c2, m_points[3] = c3;
}

void WinDETransFourColour::GetSwatchPoints(int width, int height, CPoint* points) const
{
    points[0] = CPoint(0, 0);
    points[1] = CPoint(width, 0);
    points[2] = CPoint(0, height);
}

// Levels belong to corners by index, so the positions are ignored. The fourth point is not passed
// on.
void WinDETransFourColour::RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* greys,
                                      const int*, int count)
{
    RenderFourColourTiled(bitmap, points[0], points[1], points[2], greys, count);
}
