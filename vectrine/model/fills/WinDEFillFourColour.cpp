/*
 * Blends four corner colours over a parallelogram, either once or as repeated tiles when
 * m_inverted is set. Four corners are stored, compared and archived, but painting uses the first
 * three, which already fix a parallelogram. Stop positions play no part in painting, because each
 * colour belongs to a corner.
 */
#include "model/fills/WinDEFillFourColour.h"

#include "model/colour/RefColour.h"
#include "model/fills/patterns/CornerColours.h"
#include "model/objects/ObjectWa.h"

IMPLEMENT_SERIAL(WinDEFillFourColour, WinDEFillGradient, VERSIONABLE_SCHEMA | 10)

WinDEFillFourColour::WinDEFillFourColour() : WinDEFillGradient(FillKind_FourColour, 4)
{
    // Clears whatever stops the base set up, so that the four added below have the indices 0 to 3
    // that tie them to the corners.
    RemoveAllStops();
    AddStop(CRefColour(RGB(255, 0, 0), nullptr), 0);
    AddStop(CRefColour(RGB(0, 255, 0), nullptr), 33);
    AddStop(CRefColour(RGB(0, 0, 255), nullptr), 67);
    AddStop(CRefColour(RGB(255, 255, 0), nullptr), 100);
    SetDefaultPoints({ CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000), CPoint(1000, 1000) });
}

void WinDEFillFourColour::SetFromRect(const CRect& rect)
{
    // The order is first corner, along the first axis, along the second axis, opposite; GetCorners
    // and SetCorners use the same order.
    SetDefaultPoints({ CPoint(rect.left, rect.bottom), CPoint(rect.right, rect.bottom), CPoint(rect.left, rect.top),
                       CPoint(rect.right, rect.top) });
}

void WinDEFillFourColour::SerializeGeometry(CArchive& ar)
{
    // The archive runs round the outline, while m_points goes axis by axis. The default corners
    // are thus written as (0, 0), (0, 1000), (1000, 1000), (1000, 0). Loading goes through the
    // same table, so each pair returns to its own index; changing the table would misplace the
    // corners of existing archives.
    static constexpr int kStreamOrder[4] = { 0, 2, 3, 1 };
    for (int index : kStreamOrder) {
        int x = m_points[index].x, y = m_points[index].y;
        SerializeLong(ar, x);
        SerializeLong(ar, y);
        m_points[index] = CPoint(x, y);
    }
    SerializeLong(ar, m_inverted);
}

void WinDEFillFourColour::GetSwatchPoints(int width, int height, CPoint* points) const
{
    // The fourth point is left unset, as RenderRamp reads just the first three.
    points[0] = CPoint(0, 0);
    points[1] = CPoint(width, 0);
    points[2] = CPoint(0, height);
}

void WinDEFillFourColour::RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours,
                                     const int*, int count)
{
    if (m_inverted)
        RenderFourColourTiled(bitmap, points[0], points[1], points[2], colours, count);
    else
        RenderFourColour(bitmap, points[0], points[1], points[2], colours, count);
}

void WinDEFillFourColour::CopyFrom(const WinDEFill& other)
{
    WinDEFillGradient::CopyFrom(other);
    if (const auto* four = dynamic_cast<const WinDEFillFourColour*>(&other); four && four != this)
        m_inverted = four->m_inverted;
}

bool WinDEFillFourColour::IsEqual(const WinDEFill& other) const
{
    const auto* four = dynamic_cast<const WinDEFillFourColour*>(&other);
    return four && WinDEFillGradient::IsEqual(other) && m_inverted == four->m_inverted;
}

void WinDEFillFourColour::GetCorners(CPoint& c0, CPoint& c1, CPoint& c2, CPoint& c3) const
{
    c0 = m_points[0], c1 = m_points[1], c2 = m_points[2], c3 = m_points[3];
}

void WinDEFillFourColour::SetCorners(const CPoint& c0, const CPoint& c1, const CPoint& c2, const CPoint& c3)
{
    m_points[0] = c0, m_points[1] = c1, m_points[2] = c2, m_points[3] = c3;
}
