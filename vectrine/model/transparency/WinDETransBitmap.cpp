/*
 * Keeps a tiled picture and the three points that place it, leaving strip previews and the mapping
 * of points to the gradient base.
 */
#include "model/transparency/WinDETransBitmap.h"

#include "model/objects/ObjectWa.h"

#include <algorithm>

IMPLEMENT_SERIAL(WinDETransBitmap, WinDETransGradient, VERSIONABLE_SCHEMA | 10)

WinDETransBitmap::WinDETransBitmap() : WinDETransGradient(TransKind_Bitmap, 3)
{
    // These corners span a square of 1000 by 1000.
    SetDefaultPoints({ CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000) });
}

void WinDETransBitmap::Serialize(CArchive& ar)
{
    // The base class's Serialize is not called here, and adding it would shift everything read
    // from existing files.
    m_tiling.Serialize(ar);
    SerializePoints(ar);
    SerializeLong(ar, m_tiling.m_inverted);
}

void WinDETransBitmap::Transform(const CLtBase& map)
{
    CPoint old[3];
    // Saved first because the base transforms the points in place; a result that makes no usable
    // tile is then put back.
    std::copy(m_points, m_points + 3, old);
    WinDETransGradient::Transform(map);
    if (!BitmapTiling::IsUsableTile(m_points))
        std::copy(old, old + 3, m_points);
}

void WinDETransBitmap::CopyFrom(const WinDETrans& other)
{
    const auto* bitmap = dynamic_cast<const WinDETransBitmap*>(&other);
    if (!bitmap || bitmap == this)
        return;
    m_tiling.m_bitmap.Assign(bitmap->m_tiling.m_bitmap);
    m_tiling.m_inverted = bitmap->m_tiling.m_inverted;
    std::copy(bitmap->m_points, bitmap->m_points + MaxPoints, m_points);
}

void WinDETransBitmap::Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache)
{
    if (asStrip) {
        WinDETransGradient::Render(bitmap, true, useGeometry, reuseCache);
        return;
    }
    m_tiling.Paint(bitmap, m_points, useGeometry);
}
