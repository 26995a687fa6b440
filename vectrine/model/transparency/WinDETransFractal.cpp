/*
 * Paints a grey plasma tile as the preview and keeps the last one for the thread. Render builds
 * the tile from the points, seed, roughness, resolution and flag, then copies it into the caller's
 * bitmap; strips go to the base class. The stops inherited from WinDETransGradient are streamed
 * but play no part in the plasma.
 */
#include "model/transparency/WinDETransFractal.h"

#include "model/bitmaps/LockedDIB.h"
#include "model/fills/patterns/BitmapTiling.h"
#include "model/fills/patterns/Plasma.h"
#include "model/objects/ObjectWa.h"

#include <algorithm>
#include <cstring>
#include <memory>

IMPLEMENT_SERIAL(WinDETransFractal, WinDETransGradient, VERSIONABLE_SCHEMA | 10)

namespace {
// The last grey pattern painted (one per thread, never the fills' one).
thread_local std::unique_ptr<LockedDIB> t_transPlasmaCache;
} // namespace

WinDETransFractal::WinDETransFractal() : WinDETransGradient(TransKind_Fractal, 3)
{
    SetDefaultPoints({ CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000) });
}

void WinDETransFractal::Serialize(CArchive& ar)
{
    WinDETransGradient::Serialize(ar);
    SerializeLong(ar, m_inverted);
    // Streams of version 10 or below end with the flag, so seed, roughness and resolution keep
    // their present values.
    if (ar.IsStoring() || m_version > 10) {
        if (ar.IsStoring() && m_seed == 0)
            m_seed = 1;
        SerializeLong(ar, m_seed);
        SerializeLong(ar, m_roughness);
        SerializeLong(ar, m_resolution);
    }
    if (m_seed == 0)
        m_seed = 1;
}

void WinDETransFractal::Transform(const CLtBase& map)
{
    CPoint old[3];
    std::copy(m_points, m_points + 3, old);
    WinDETransGradient::Transform(map);
    // The test needs the mapped points, so the map is applied first and all three points are put
    // back if it fails.
    if (!BitmapTiling::IsUsableTile(m_points))
        std::copy(old, old + 3, m_points);
}

void WinDETransFractal::CopyFrom(const WinDETrans& other)
{
    const auto* fractal = dynamic_cast<const WinDETransFractal*>(&other);
    if (!fractal || fractal == this)
        return;
    std::copy(fractal->m_points, fractal->m_points + MaxPoints, m_points);
    m_inverted = fractal->m_inverted;
    m_seed = fractal->m_seed;
    m_roughness = fractal->m_roughness;
    m_resolution = fractal->m_resolution;
}

void WinDETransFractal::Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache)
{
    if (!bitmap || asStrip) {
        WinDETransGradient::Render(bitmap, asStrip, useGeometry, reuseCache);
        return;
    }
    if (bitmap->GetBitsPerPixel() != 32 || !bitmap->GetBits())
        return;
    const LONG width = bitmap->Width(), height = bitmap->Height();
    std::unique_ptr<LockedDIB>& cache = t_transPlasmaCache;
    const bool matches = cache && cache->Width() == width && cache->Height() == height &&
                         cache->GetBitsPerPixel() == bitmap->GetBitsPerPixel();
    // The match covers size and depth only, and all fractals on a thread share the cache. Pass
    // reuseCache only when points, seed, roughness, resolution and flag are unchanged since the
    // last paint, or the old pattern comes back.
    if (!reuseCache || !matches) {
        cache = std::make_unique<LockedDIB>();
        // On failure the cache is emptied, so a later call cannot reuse it, and the caller's
        // bitmap stays untouched.
        if (!cache->Create(width, height, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, 0)) {
            cache.reset();
            return;
        }
        CPoint points[MaxPoints];
        if (useGeometry)
            std::copy(m_points, m_points + MaxPoints, points);
        else
            GetSwatchPoints(width, height, points);
        const COLORREF greys[2] = { RGB(0, 0, 0), RGB(255, 255, 255) };
        const int positions[2] = { 0, 100 };
        RenderPlasma(cache.get(), m_seed, m_roughness, points, greys, positions, 2, m_inverted != 0, m_resolution);
    }
    // GetBits finds the row in each bitmap separately, so their row order may differ.
    for (LONG y = 0; y < height; ++y)
        std::memcpy(bitmap->GetBits(CPoint(0, y)), cache->GetBits(CPoint(0, y)), size_t(width) * 4);
}
