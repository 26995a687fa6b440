/*
 * Tiles a picture over the target and, when the colourise flag is set and stops exist, recolours
 * the result by luminance through the stop colours and their transfer curves. The tiling object
 * holds the picture and the inverted flag, while the stops, curves and points live in the base
 * classes. A strip goes to the base renderer, so it involves neither the picture nor the colourise
 * flag.
 */
#include "model/fills/colourcurve/WinDEFillColourCurveBitmap.h"

#include "model/fills/ColourCurve.h"
#include "model/fills/ColourRamp.h"
#include "model/objects/ObjectWa.h"

#include <algorithm>
#include <vector>

IMPLEMENT_SERIAL(WinDEFillColourCurveBitmap, WinDEFillColourCurve, VERSIONABLE_SCHEMA | 10)

WinDEFillColourCurveBitmap::WinDEFillColourCurveBitmap() : WinDEFillColourCurve(FillKind_ColourCurveBitmap, 3)
{
    SetDefaultPoints({ CPoint(500, 500), CPoint(1000, 500), CPoint(500, 1000) });
}

void WinDEFillColourCurveBitmap::SerializeGeometry(CArchive& ar)
{
    // The tiling writes only its picture here; its inverted flag goes last, on its own. Reordering
    // these calls would misread existing archives.
    m_tiling.Serialize(ar);
    SerializePoints(ar);
    SerializeLong(ar, m_colourise);
    SerializeLong(ar, m_tiling.m_inverted);
}

void WinDEFillColourCurveBitmap::Transform(const CLtBase& map)
{
    // The base transform changes m_points in place, so a copy is needed to undo a map that would
    // flatten the tile.
    CPoint old[3];
    std::copy(m_points, m_points + 3, old);
    WinDEFillColourCurve::Transform(map);
    if (!BitmapTiling::IsUsableTile(m_points))
        std::copy(old, old + 3, m_points);
}

void WinDEFillColourCurveBitmap::Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache)
{
    if (!bitmap)
        return;
    if (asStrip) {
        WinDEFillColourCurve::Render(bitmap, true, useGeometry, reuseCache);
        return;
    }
    m_tiling.Paint(bitmap, m_points, useGeometry);
    if (!m_colourise || GetStopCount() == 0)
        return;
    std::vector<COLORREF> colours;
    GetShadedColours(colours);

    // One count, taken from the colours, covers both arrays, so each colour needs its curve.
    std::vector<CColourCurve> curves(m_curves.GetSize());
    CopyCurvesTo(curves.data());
    ColouriseByLuminance(bitmap, colours.data(), curves.data(), int(colours.size()));
}

void WinDEFillColourCurveBitmap::CopyFrom(const WinDEFill& other)
{
    WinDEFillColourCurve::CopyFrom(other);
    const WinDEFillColourCurveBitmap* bitmap = dynamic_cast<const WinDEFillColourCurveBitmap*>(&other);
    // A fill of another class leaves the picture and both flags as they were.
    if (!bitmap || bitmap == this)
        return;
    m_tiling.m_bitmap.Assign(bitmap->m_tiling.m_bitmap);
    m_tiling.m_inverted = bitmap->m_tiling.m_inverted;
    m_colourise = bitmap->m_colourise;
}

bool WinDEFillColourCurveBitmap::IsEqual(const WinDEFill& other) const
{
    const WinDEFillColourCurveBitmap* bitmap = dynamic_cast<const WinDEFillColourCurveBitmap*>(&other);
    if (!bitmap || m_kind != bitmap->m_kind || m_colourise != bitmap->m_colourise ||
        m_tiling.m_inverted != bitmap->m_tiling.m_inverted)
        return false;
    for (int i = 0; i < 3; ++i)
        if (m_points[i] != bitmap->m_points[i])
            return false;
    return other.UsesBitmap(m_tiling.m_bitmap);
}
