#include "model/transparency/WinDETransFractal.h"

#include "model/bitmaps/LockedDIB.h"
#include "model/fills/patterns/BitmapTiling.h"
#include "model/fills/patterns/Plasma.h"
#include "model/objects/ObjectWa.h"

#include <algorithm>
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
    BitmapTiling::TransformTile(m_points, [&] { WinDETransGradient::Transform(map); });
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
    CPoint points[MaxPoints];
    if (useGeometry)
        std::copy(m_points, m_points + MaxPoints, points);
    else
        GetSwatchPoints(bitmap->Width(), bitmap->Height(), points);
    PaintGreyPlasma(bitmap, t_transPlasmaCache, reuseCache, m_seed, m_roughness, points, m_inverted != 0, m_resolution);
}
