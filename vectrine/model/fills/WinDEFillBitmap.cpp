/*
 * Paints a picture as a tile placed by three points and, when the colourise flag is set, maps the
 * luminance of the painted pixels onto the shaded stops. The strip view leaves the picture out and
 * shows the ramp of the gradient base. Stops and points belong to that base, while the picture and
 * the mirroring flag sit in m_tiling.
 */
#include "model/fills/WinDEFillBitmap.h"

#include "model/fills/ColourCurve.h"
#include "model/fills/ColourRamp.h"
#include "model/objects/ObjectWa.h"

#include <algorithm>
#include <vector>

IMPLEMENT_SERIAL(WinDEFillBitmap, WinDEFillGradient, VERSIONABLE_SCHEMA | 10)

WinDEFillBitmap::WinDEFillBitmap() : WinDEFillGradient(FillKind_Bitmap, 3)
{
    SetDefaultPoints({ CPoint(500, 500), CPoint(1000, 500), CPoint(500, 1000) });
}

void WinDEFillBitmap::SerializeGeometry(CArchive& ar)
{
    m_tiling.Serialize(ar);
    SerializePoints(ar);
    SerializeLong(ar, m_colourise);
    SerializeLong(ar, m_tiling.m_inverted);
}

void WinDEFillBitmap::Transform(const CLtBase& map)
{
    // The base transform changes the points in place, so they are saved first; a map that would
    // leave an unusable tile then has no effect on them.
    CPoint old[3];
    std::copy(m_points, m_points + 3, old);
    WinDEFillGradient::Transform(map);
    if (!BitmapTiling::IsUsableTile(m_points))
        std::copy(old, old + 3, m_points);
}

void WinDEFillBitmap::Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache)
{
    if (!bitmap)
        return;
    if (asStrip) {
        WinDEFillGradient::Render(bitmap, true, useGeometry, reuseCache);
        return;
    }
    m_tiling.Paint(bitmap, m_points, useGeometry);
    // Without stops there is nothing to map the luminance to, so the picture keeps its own
    // colours.
    if (!m_colourise || GetStopCount() == 0)
        return;
    std::vector<COLORREF> colours;
    GetShadedColours(colours);
    std::vector<int> positions;
    GetPositions(positions);
    ColouriseByLuminance(bitmap, colours.data(), positions.data(), int(colours.size()));
}

void WinDEFillBitmap::CopyFrom(const WinDEFill& other)
{
    WinDEFillGradient::CopyFrom(other);
    const WinDEFillBitmap* bitmap = dynamic_cast<const WinDEFillBitmap*>(&other);
    // A fill of another kind contributes only what the base copies; the picture and both flags
    // stay as they were.
    if (!bitmap || bitmap == this)
        return;
    m_tiling.m_bitmap.Assign(bitmap->m_tiling.m_bitmap);
    m_tiling.m_inverted = bitmap->m_tiling.m_inverted;
    m_colourise = bitmap->m_colourise;
}

bool WinDEFillBitmap::IsEqual(const WinDEFill& other) const
{
    const WinDEFillBitmap* bitmap = dynamic_cast<const WinDEFillBitmap*>(&other);
    if (!bitmap || m_kind != bitmap->m_kind || m_colourise != bitmap->m_colourise ||
        m_tiling.m_inverted != bitmap->m_tiling.m_inverted)
        return false;
    for (int i = 0; i < 3; ++i)
        if (m_points[i] != bitmap->m_points[i])
            return false;
    return other.UsesBitmap(m_tiling.m_bitmap);
}
