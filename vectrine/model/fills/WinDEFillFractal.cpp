/*
 * Paints plasma noise in two stages: a grey pattern made from seed, roughness, resolution and the
 * inverted flag, then a recolouring through the shaded stops by luminance. The grey stage is kept
 * in a cache that the fractal fills painted on one thread share, so a change of colours or shade
 * can be shown without making the noise again. The strip view bypasses both stages and uses the
 * gradient base.
 */
#include "model/fills/WinDEFillFractal.h"

#include "model/bitmaps/LockedDIB.h"
#include "model/fills/ColourRamp.h"
#include "model/fills/patterns/Plasma.h"
#include "model/objects/ObjectWa.h"

#include <cstring>
#include <memory>
#include <vector>

IMPLEMENT_SERIAL(WinDEFillFractal, WinDEFillGradient, VERSIONABLE_SCHEMA | 10)

namespace {
// The last grey swatch painted (one per thread: painting threads never share it).
thread_local std::unique_ptr<LockedDIB> t_fillPlasmaCache;
} // namespace

WinDEFillFractal::WinDEFillFractal() : WinDEFillGradient(FillKind_Fractal, 3)
{
    SetDefaultPoints({ CPoint(500, 500), CPoint(1000, 500), CPoint(500, 1000) });
}

void WinDEFillFractal::SerializeGeometry(CArchive& ar)
{
    SerializePoints(ar);
    SerializeLong(ar, m_seed);
    SerializeLong(ar, m_roughness);
    SerializeLong(ar, m_inverted);
    // Archives up to version 10 hold no resolution, and reading one there would consume the bytes
    // of whatever follows. Such fills get 128, the member's default. Storing includes the field in
    // every case, to agree with the version number written.
    if (ar.IsStoring() || m_version > 10)
        SerializeLong(ar, m_resolution);
    else
        m_resolution = 128;
}

void WinDEFillFractal::Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache)
{
    if (!bitmap || asStrip) {
        WinDEFillGradient::Render(bitmap, asStrip, useGeometry, reuseCache);
        return;
    }
    // The row copy below moves four bytes per pixel, so another depth cannot be handled.
    if (bitmap->GetBitsPerPixel() != 32 || !bitmap->GetBits() || GetStopCount() == 0)
        return;
    const LONG width = bitmap->Width(), height = bitmap->Height();
    std::unique_ptr<LockedDIB>& cache = t_fillPlasmaCache;
    // Only size and depth are compared. The cached pattern may come from other settings or another
    // fill, so a caller that changed the seed, roughness, resolution or flag must pass reuseCache
    // as false to see the change.
    const bool matches = cache && cache->Width() == width && cache->Height() == height &&
                         cache->GetBitsPerPixel() == bitmap->GetBitsPerPixel();
    if (!reuseCache || !matches) {
        cache = std::make_unique<LockedDIB>();
        if (!cache->Create(width, height, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, 0)) {
            // Dropping the failed bitmap keeps a later call from taking it for a usable pattern.
            cache.reset();
            return;
        }
        // For 200 by 100 pixels these are (100, 50), (200, 50) and (100, 100), so one tile covers
        // the whole swatch.
        const CPoint swatch[3] = { CPoint(width / 2, height / 2), CPoint(width, height / 2), CPoint(width / 2, height) };
        const COLORREF greys[2] = { RGB(0, 0, 0), RGB(255, 255, 255) };
        const int positions[2] = { 0, 100 };
        RenderPlasma(cache.get(), m_seed, m_roughness, swatch, greys, positions, 2, m_inverted != 0, m_resolution);
    }
    // Each row is addressed separately in both bitmaps, so their row order and padding need not
    // agree. The recolouring then works on the copy, and the cache stays grey for the next call.
    for (LONG y = 0; y < height; ++y)
        std::memcpy(bitmap->GetBits(CPoint(0, y)), cache->GetBits(CPoint(0, y)), size_t(width) * 4);
    std::vector<COLORREF> colours;
    std::vector<int> positions;
    GetShadedColours(colours);
    GetPositions(positions);
    // One count is passed for both arrays, so lists of unequal length would be read past the end
    // of the shorter; the bitmap is left grey in that case.
    if (positions.size() == colours.size())
        ColouriseByLuminance(bitmap, colours.data(), positions.data(), int(colours.size()));
}

void WinDEFillFractal::CopyFrom(const WinDEFill& other)
{
    WinDEFillGradient::CopyFrom(other);
    const WinDEFillFractal* fractal = dynamic_cast<const WinDEFillFractal*>(&other);
    if (!fractal || fractal == this)
        return;
    m_roughness = fractal->m_roughness;
    m_seed = fractal->m_seed;
    m_resolution = fractal->m_resolution;
    m_inverted = fractal->m_inverted;
}

bool WinDEFillFractal::IsEqual(const WinDEFill& other) const
{
    const WinDEFillFractal* fractal = dynamic_cast<const WinDEFillFractal*>(&other);
    return fractal && WinDEFillGradient::IsEqual(other) && m_inverted == fractal->m_inverted &&
           m_seed == fractal->m_seed && m_roughness == fractal->m_roughness &&
           m_resolution == fractal->m_resolution;
}
