/*
 * Samples a bitmap by weighting the source pixels around a point with a separable kernel,
 * stretched when an output pixel covers more than one source pixel. At sizes its window with
 * Radius, takes column weights once and row weights as it goes, and sums colours multiplied by
 * alpha. It then divides by the total weight and by the alpha to return straight colour.
 */
#include "pixels/KernelSampling.h"

#include <cmath>
#include <vector>

namespace Raster::Pixels {

namespace {

constexpr double kPi = 3.14159265358979323846;

// At 0 the quotient would be 0 / 0; its limit there is 1.
double Sinc(double x)
{
    if (std::fabs(x) < 1e-9)
        return 1.0;
    return std::sin(kPi * x) / (kPi * x);
}

} // namespace

CKernelSampler::CKernelSampler(const Kernel::CBaseBitmap& source, const CRect& rect, Kernel1D kernel)
    : m_source(source), m_layout(source), m_rect(ClipToBitmap(rect, source)), m_kernel(kernel)
{
}

// Must be no less than the distance at which Weight falls to 0, or At would cut the kernel off.
double CKernelSampler::Radius() const
{
    switch (m_kernel) {
    case Kernel1D::Box: return 0.5;
    case Kernel1D::Tent: return 1.0;
    case Kernel1D::CatmullRom: return 2.0;
    default: return 3.0;
    }
}

double CKernelSampler::Weight(double t) const
{
    t = std::fabs(t);
    switch (m_kernel) {
    // A pixel exactly on the box's edge counts half, since the neighbouring box shares it.
    case Kernel1D::Box: return t < 0.5 ? 1.0 : t == 0.5 ? 0.5 : 0.0;
    case Kernel1D::Tent: return t < 1.0 ? 1.0 - t : 0.0;
    case Kernel1D::CatmullRom:
        if (t < 1.0)
            return 1.5 * t * t * t - 2.5 * t * t + 1.0;
        if (t < 2.0)
            return -0.5 * t * t * t + 2.5 * t * t - 4.0 * t + 2.0;
        return 0.0;
    default: return t < 3.0 ? Sinc(t) * Sinc(t / 3.0) : 0.0;
    }
}

Px CKernelSampler::At(double x, double y, double footprintX, double footprintY) const
{
    if (!m_layout.Usable())
        return kClear;
    // With a footprint of 4 the tent reaches 4 source pixels each way instead of 1.
    const double sx = std::max(1.0, footprintX), sy = std::max(1.0, footprintY);
    const double cx = x - 0.5, cy = y - 0.5; // in pixel-index coordinates
    const double rx = Radius() * sx, ry = Radius() * sy;
    const int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx));
    const int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
    std::vector<double> wx(size_t(x1 - x0 + 1));
    double totalX = 0;
    for (int i = x0; i <= x1; ++i)
        totalX += wx[size_t(i - x0)] = Weight((i - cx) / sx);
    double sum[4] = { 0, 0, 0, 0 }, totalY = 0;
    for (int j = y0; j <= y1; ++j) {
        const double w = Weight((j - cy) / sy);
        // Row and column totals also count taps outside the rectangle, which add no colour, so
        // edges fade. A tent at x = 0, on the left edge of an opaque source, has one of its two
        // half-weight taps inside and gives alpha 128.
        totalY += w;
        if (w == 0.0 || j < m_rect.top || j >= m_rect.bottom)
            continue;
        const int first = std::max(x0, int(m_rect.left)), last = std::min(x1, int(m_rect.right) - 1);
        if (first > last)
            continue;
        // A row's pixels lie side by side: its first is looked up once.
        const BYTE* row = m_source.GetBits(CPoint(first, j));
        for (int i = first; i <= last; ++i) {
            const double ww = w * wx[size_t(i - x0)];
            if (ww == 0.0)
                continue;
            const Px p = m_layout.Load(row + ptrdiff_t(i - first) * m_layout.bytes);
            sum[0] += ww * p.b * p.a;
            sum[1] += ww * p.g * p.a;
            sum[2] += ww * p.r * p.a;
            sum[3] += ww * p.a;
        }
    }
    const double total = totalX * totalY;
    if (std::fabs(total) < 1e-12)
        return kClear;
    // Catmull-Rom and Lanczos weights go negative, so the sum can leave the range. An alpha that
    // would round to 0 is returned as clear, which also keeps the division below away from 0.
    const double a = std::clamp(sum[3] / total, 0.0, 255.0);
    if (a < 0.5)
        return kClear;
    auto colour = [&](double premultiplied) {
        return int(std::lround(std::clamp(premultiplied / total / a, 0.0, 255.0)));
    };
    return Px { colour(sum[0]), colour(sum[1]), colour(sum[2]), int(std::lround(a)) };
}

} // namespace Raster::Pixels
