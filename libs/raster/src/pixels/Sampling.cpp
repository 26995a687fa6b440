/*
 * Samples a bitmap at a fractional point by nearest pixel, two by two bilinear taps or four by
 * four cubic taps. At rejects points far from the rectangle, then Fetch supplies each tap with its
 * colour multiplied by alpha, and Resolve turns the weighted sum back into straight colour. Taps
 * outside the rectangle count as clear, so filtered edges fade out.
 */
#include "pixels/Sampling.h"

#include <cmath>

namespace Raster::Pixels {

namespace {

// Catmull-Rom weights for the four taps around t in [0, 1).
void CubicWeights(double t, double w[4])
{
    // The weights sum to 1: at t = 0 they are 0, 1, 0, 0 and at t = 0.5 they are -0.0625, 0.5625,
    // 0.5625, -0.0625.
    const double t2 = t * t, t3 = t2 * t;
    w[0] = 0.5 * (-t3 + 2 * t2 - t);
    w[1] = 0.5 * (3 * t3 - 5 * t2 + 2);
    w[2] = 0.5 * (-3 * t3 + 4 * t2 + t);
    w[3] = 0.5 * (t3 - t2);
}

} // namespace

CSampler::CSampler(const Kernel::CBaseBitmap& source, const CRect& rect, Kind kind)
    : m_source(source), m_layout(source), m_rect(ClipToBitmap(rect, source)), m_kind(kind)
{
    // For an unusable depth the origin stays null; At tests Usable before anything reaches
    // Address.
    if (m_layout.Usable()) {
        m_origin = source.GetBits(CPoint(0, 0));
        m_rowInc = source.GetRowByteInc();
    }
}

void CSampler::Fetch(int x, int y, double out[4]) const
{
    if (!m_rect.PtInRect(CPoint(x, y))) {
        out[0] = out[1] = out[2] = out[3] = 0.0;
        return;
    }
    const Px p = m_layout.Load(Address(x, y));
    out[0] = p.b * p.a;
    out[1] = p.g * p.a;
    out[2] = p.r * p.a;
    out[3] = p.a;
}

Px CSampler::Resolve(const double sum[4]) const
{
    const double a = std::clamp(sum[3], 0.0, 255.0);
    // Such an alpha would round to 0, and dividing by it would blow up the colour.
    if (a < 0.5)
        return kClear;
    auto colour = [&](double premultiplied) { return int(std::lround(std::clamp(premultiplied / a, 0.0, 255.0))); };
    return Px { colour(sum[0]), colour(sum[1]), colour(sum[2]), int(std::lround(a)) };
}

Px CSampler::At(double x, double y) const
{
    // No filter reaches more than two pixels past the rectangle; anything
    // further (or not a number) is clear before it is made an int.
    if (!m_layout.Usable() || !(x > m_rect.left - 3.0 && x < m_rect.right + 3.0) ||
        !(y > m_rect.top - 3.0 && y < m_rect.bottom + 3.0))
        return kClear;
    // Pixel 3 covers 3.0 up to but not including 4.0, so no half-pixel shift is taken. The stored
    // pixel comes back without passing through Resolve.
    if (m_kind == Nearest) {
        const int ix = int(std::floor(x)), iy = int(std::floor(y));
        if (!m_rect.PtInRect(CPoint(ix, iy)))
            return kClear;
        return m_layout.Load(Address(ix, iy));
    }
    // Moves to coordinates where pixel centres are whole: x = 3.75 becomes 3.25, so pixel 3 weighs
    // 0.75 and pixel 4 weighs 0.25.
    const double fx = x - 0.5, fy = y - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double tx = fx - x0, ty = fy - y0;
    double sum[4] = { 0, 0, 0, 0 }, px[4];
    if (m_kind == Bilinear) {
        const double wx[2] = { 1 - tx, tx }, wy[2] = { 1 - ty, ty };
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const double w = wx[i] * wy[j];
                if (w == 0.0)
                    continue;
                Fetch(x0 + i, y0 + j, px);
                for (int c = 0; c < 4; ++c)
                    sum[c] += w * px[c];
            }
        return Resolve(sum);
    }
    double wx[4], wy[4];
    CubicWeights(tx, wx);
    CubicWeights(ty, wy);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const double w = wx[i] * wy[j];
            if (w == 0.0)
                continue;
            // The taps run from x0 - 1 to x0 + 2, so the second weight belongs to x0 itself.
            Fetch(x0 - 1 + i, y0 - 1 + j, px);
            for (int c = 0; c < 4; ++c)
                sum[c] += w * px[c];
        }
    // Cubic overshoot may leave colour above its alpha; keep premultiplied sane.
    sum[3] = std::clamp(sum[3], 0.0, 255.0);
    // Alpha has to be clamped first, because it sets the limit for the premultiplied colours.
    for (int c = 0; c < 3; ++c)
        sum[c] = std::clamp(sum[c], 0.0, 255.0 * sum[3]);
    return Resolve(sum);
}

} // namespace Raster::Pixels
