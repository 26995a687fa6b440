/*
 * Blends three stop colours between three corner points, and adds a flag that selects tiled
 * painting. The flag travels with the fill: it is archived after the points, copied by CopyFrom
 * and compared by IsEqual.
 */
#include "model/fills/WinDEFillThreeColour.h"

#include "model/colour/RefColour.h"
#include "model/fills/patterns/CornerColours.h"
#include "model/objects/ObjectWa.h"

IMPLEMENT_SERIAL(WinDEFillThreeColour, WinDEFillGradient, VERSIONABLE_SCHEMA | 10)

WinDEFillThreeColour::WinDEFillThreeColour() : WinDEFillGradient(FillKind_ThreeColour, 3)
{
    // The base constructor has already added two stops, which would otherwise come before the
    // three corners.
    RemoveAllStops();
    AddStop(CRefColour(RGB(255, 0, 255), nullptr), 0);
    AddStop(CRefColour(RGB(255, 255, 0), nullptr), 50);
    AddStop(CRefColour(RGB(0, 255, 255), nullptr), 100);
    SetDefaultPoints({ CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000) });
}

void WinDEFillThreeColour::SetFromRect(const CRect& rect)
{
    SetDefaultPoints({ CPoint(rect.left, rect.bottom), CPoint(rect.right, rect.bottom), CPoint(rect.left, rect.top) });
}

void WinDEFillThreeColour::SerializeGeometry(CArchive& ar)
{
    SerializePoints(ar);
    // The flag follows the points in the archive, and loading relies on that order.
    SerializeLong(ar, m_inverted);
}

void WinDEFillThreeColour::GetSwatchPoints(int width, int height, CPoint* points) const
{
    points[0] = CPoint(0, 0);
    points[1] = CPoint(width, 0);
    points[2] = CPoint(0, height);
}

// The positions are not used for painting, but the base Render calls this only when there is one
// for each colour.
void WinDEFillThreeColour::RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours,
                                      const int*, int count)
{
    if (m_inverted)
        RenderThreeColourTiled(bitmap, points[0], points[1], points[2], colours, count);
    else
        RenderThreeColour(bitmap, points[0], points[1], points[2], colours, count);
}

void WinDEFillThreeColour::CopyFrom(const WinDEFill& other)
{
    WinDEFillGradient::CopyFrom(other);
    // The base copy skips stops and points for a different runtime class, whereas the flag is
    // taken from any fill that casts to this type.
    if (const auto* three = dynamic_cast<const WinDEFillThreeColour*>(&other); three && three != this)
        m_inverted = three->m_inverted;
}

bool WinDEFillThreeColour::IsEqual(const WinDEFill& other) const
{
    const auto* three = dynamic_cast<const WinDEFillThreeColour*>(&other);
    return three && WinDEFillGradient::IsEqual(other) && m_inverted == three->m_inverted;
}
