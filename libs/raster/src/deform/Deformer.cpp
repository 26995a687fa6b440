#include <Raster/Deformer.h>

#include "pixels/KernelSampling.h"
#include "pixels/Sampling.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Raster {

using namespace Pixels;

namespace {

template <class T>
void Pop(std::vector<T>& stack, bool& unbalanced)
{
    if (stack.size() > 1)
        stack.pop_back();
    else
        unbalanced = true;
}

// How many source pixels one destination pixel spans along each axis, at a point.
void Footprint(const Q2DMatrix3x3& m, double x, double y, double& fx, double& fy)
{
    double ax = x, ay = y, bx = x + 1, by = y, cx = x, cy = y + 1;
    m.Map(ax, ay);
    m.Map(bx, by);
    m.Map(cx, cy);
    // The source extent of the pixel's square, by axis of the source.
    fx = std::max(std::fabs(bx - ax), std::fabs(cx - ax));
    fy = std::max(std::fabs(by - ay), std::fabs(cy - ay));
}

// Rounds a value in [0, 255] to the nearest integer, halves away from zero,
// as std::lround does, without the library call.
inline int RoundByte(double v)
{
    const int i = int(v);
    return i + (v - i >= 0.5 ? 1 : 0);
}

// The largest coordinate the row's fast path takes; beyond it (or for NaN) the
// general sampler decides.
constexpr double kFastLimit = 1 << 30;

// Two doubles worked on together: the same operations lane by lane as on
// single values (so the same results), half the divisions issued.
typedef double Pair __attribute__((vector_size(16)));

// The destination pixels [first, last) of a row whose source point can lie
// within half a pixel of the rectangle: where the mapping's weight stays
// positive along the row, the source point moves along a line, so the pixels
// that reach the rectangle are one stretch, bounded by four linear
// inequalities, widened by two pixels for rounding. Elsewhere the whole row.
std::pair<LONG, LONG> ReachingStretch(const Q2DMatrix3x3& m, const Q2DDblSize& offset, double py, LONG from, LONG to,
                                      const CRect& rect)
{
    if (from >= to)
        return { from, to };
    const double x0 = m(0, 1) * py + m(0, 2), y0 = m(1, 1) * py + m(1, 2), w0 = m(2, 1) * py + m(2, 2);
    const double pxFrom = from + 0.5 + offset.cx, pxTo = to - 0.5 + offset.cx;
    const double wFrom = m(2, 0) * pxFrom + w0, wTo = m(2, 0) * pxTo + w0;
    if (!(wFrom > 0 && wTo > 0 && std::isfinite(x0) && std::isfinite(y0) && std::isfinite(w0)))
        return { from, to };
    // Each bound as alpha * px + beta >= 0, with source point = (X, Y) / W.
    double low = pxFrom, high = pxTo;
    const auto bound = [&](double alpha, double beta) {
        if (alpha > 0)
            low = std::max(low, -beta / alpha);
        else if (alpha < 0)
            high = std::min(high, -beta / alpha);
        else if (beta < 0)
            high = low - 1;
    };
    const double left = rect.left - 1.0, right = rect.right + 1.0, top = rect.top - 1.0, bottom = rect.bottom + 1.0;
    bound(m(0, 0) - left * m(2, 0), x0 - left * w0);
    bound(right * m(2, 0) - m(0, 0), right * w0 - x0);
    bound(m(1, 0) - top * m(2, 0), y0 - top * w0);
    bound(bottom * m(2, 0) - m(1, 0), bottom * w0 - y0);
    if (!(low <= high))
        return { from, from };
    const double first = std::floor(low - 0.5 - offset.cx) - 2, last = std::ceil(high - 0.5 - offset.cx) + 3;
    const LONG a = first <= from ? from : first >= to ? to : LONG(first);
    const LONG b = last >= to ? to : last <= a ? a : LONG(last);
    return { a, b };
}

// One destination row, bilinear: the mapping's row terms are worked out once,
// so a pixel costs three multiply-adds and a division, and the four taps are
// read straight from the source when all of them lie inside its rectangle.
// The arithmetic is the general sampler's, term for term, so the result is
// the same to the bit; pixels with taps both inside and outside go to it.
void BilinearRow(BYTE* d, LONG y, LONG from, LONG to, const Q2DMatrix3x3& m, const Q2DDblSize& offset,
                 const Kernel::CBaseBitmap& src, const CRect& rect, const CSampler& general, const Layout& dl,
                 bool keepAlpha)
{
    const Layout sl(src);
    const BYTE* origin = src.GetBits(CPoint(0, 0));
    const LONG rowInc = src.GetRowByteInc();
    const int bytes = sl.bytes;
    const double py = y + 0.5 + offset.cy;
    const Pair rowXY = { m(0, 1) * py, m(1, 1) * py }, stepXY = { m(0, 0), m(1, 0) }, endXY = { m(0, 2), m(1, 2) };
    const double rowW = m(2, 1) * py, m20 = m(2, 0), m22 = m(2, 2);
    // Only the stretch of the row that can reach the source is sampled; the
    // rest is what sampling gives where every tap is outside.
    const auto [first, last] = ReachingStretch(m, offset, py, from, to, rect);
    const Px clear = keepAlpha ? kClear : Px { 0, 0, 0, 255 };
    for (LONG x = from; x < first; ++x, d += dl.bytes)
        dl.Store(d, clear);
    for (LONG x = first; x < last; ++x, d += dl.bytes) {
        const double px = x + 0.5 + offset.cx;
        const Pair pxs = { px, px };
        Pair s = stepXY * pxs + rowXY + endXY;
        const double W = m20 * px + rowW + m22;
        if (W != 1)
            s /= Pair { W, W };
        const double fx = s[0] - 0.5, fy = s[1] - 0.5;
        Px out;
        if (!(fx > -kFastLimit && fx < kFastLimit && fy > -kFastLimit && fy < kFastLimit)) {
            out = general.At(s[0], s[1]);
        } else {
            int x0 = int(fx), y0 = int(fy);
            x0 -= fx < x0 ? 1 : 0;
            y0 -= fy < y0 ? 1 : 0;
            if (x0 + 1 < rect.left || x0 >= rect.right || y0 + 1 < rect.top || y0 >= rect.bottom) {
                out = kClear;  // every tap outside
            } else if (x0 < rect.left || x0 + 1 >= rect.right || y0 < rect.top || y0 + 1 >= rect.bottom) {
                out = general.At(s[0], s[1]);
            } else {
                const double tx = fx - x0, ty = fy - y0;
                const double wx[2] = { 1 - tx, tx }, wy[2] = { 1 - ty, ty };
                Pair bg = { 0, 0 }, ra = { 0, 0 };
                const BYTE* row = origin + LONG_PTR(y0) * rowInc + LONG_PTR(x0) * bytes;
                for (int j = 0; j < 2; ++j, row += rowInc)
                    for (int i = 0; i < 2; ++i) {
                        const double w = wx[i] * wy[j];
                        const Pair ww = { w, w };
                        const BYTE* p = row + i * bytes;
                        const int a = sl.alpha ? p[3] : 255;
                        bg += ww * Pair { double(p[0] * a), double(p[1] * a) };
                        ra += ww * Pair { double(p[2] * a), double(a) };
                    }
                const double a = std::clamp(ra[1], 0.0, 255.0);
                if (a < 0.5) {
                    out = kClear;
                } else {
                    const Pair aa = { a, a };
                    const Pair b = bg / aa, r = ra / aa;
                    out = Px { RoundByte(std::clamp(b[0], 0.0, 255.0)), RoundByte(std::clamp(b[1], 0.0, 255.0)),
                               RoundByte(std::clamp(r[0], 0.0, 255.0)), RoundByte(a) };
                }
            }
        }
        if (!keepAlpha)
            out = Px { Div255(out.b * out.a), Div255(out.g * out.a), Div255(out.r * out.a), 255 };
        dl.Store(d, out);
    }
    for (LONG x = last; x < to; ++x, d += dl.bytes)
        dl.Store(d, clear);
}

} // namespace

CDeformer::CDeformer()
    : m_transforms(1), m_options(1, Resample_Bilinear), m_acquire(1, 0), m_offsets(1, Q2DDblSize(0, 0)), m_bits(1, 0)
{
}

void CDeformer::PushTransform(const Q2DLtPlanar& dstToSrc) { m_transforms.push_back(dstToSrc); }
void CDeformer::PopTransform() { Pop(m_transforms, m_unbalanced); }
void CDeformer::PushResampleOption(Resample option) { m_options.push_back(option); }
void CDeformer::PopResampleOption() { Pop(m_options, m_unbalanced); }
void CDeformer::PushAcquireOption(int option) { m_acquire.push_back(option); }
void CDeformer::PopAcquireOption() { Pop(m_acquire, m_unbalanced); }
void CDeformer::PushPixelSamplingOffset(const Q2DDblSize& offset) { m_offsets.push_back(offset); }
void CDeformer::PopPixelSamplingOffset() { Pop(m_offsets, m_unbalanced); }
void CDeformer::PushBitsPerPixel(int bits) { m_bits.push_back(bits); }
void CDeformer::PopBitsPerPixel() { Pop(m_bits, m_unbalanced); }

bool CDeformer::Apply(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const CRect& srcRect,
                      const CRect& dstRect)
{
    const Layout dl(dst);
    if (m_unbalanced || !dl.Usable() || !Layout(src).Usable() || m_acquire.back() != 0)
        return false;
    // Without 32 bits pushed, a destination without alpha takes what is sampled
    // laid onto black.
    const bool keepAlpha = m_bits.back() == 32 || dl.alpha;
    const Q2DMatrix3x3& m = m_transforms.back().Matrix();
    const Q2DDblSize offset = m_offsets.back();
    const Resample option = m_options.back();
    const CRect area = ClipToBitmap(dstRect, dst);

    const CSampler nearest(src, srcRect, CSampler::Nearest);
    const CSampler bilinear(src, srcRect, CSampler::Bilinear);
    const Kernel1D kernel = option == Resample_Box ? Kernel1D::Box
        : option == Resample_Bicubic              ? Kernel1D::CatmullRom
        : option == Resample_Lanczos3             ? Kernel1D::Lanczos3
                                                  : Kernel1D::Tent;
    const CKernelSampler filtered(src, srcRect, kernel);

    if (option == Resample_Bilinear) {
        const CRect rect = ClipToBitmap(srcRect, src);
        for (LONG y = area.top; y < area.bottom; ++y)
            BilinearRow(dst.GetBits(CPoint(area.left, y)), y, area.left, area.right, m, offset, src, rect, bilinear, dl,
                        keepAlpha);
        return true;
    }
    for (LONG y = area.top; y < area.bottom; ++y) {
        BYTE* d = dst.GetBits(CPoint(area.left, y));
        for (LONG x = area.left; x < area.right; ++x, d += dl.bytes) {
            const double px = x + 0.5 + offset.cx, py = y + 0.5 + offset.cy;
            double sx = px, sy = py;
            m.Map(sx, sy);
            Px s;
            switch (option) {
            case Resample_Nearest: s = nearest.At(sx, sy); break;
            case Resample_Bilinear: s = bilinear.At(sx, sy); break;
            case Resample_Precise: {
                // Sixteen bilinear samples spread over the pixel, averaged premultiplied.
                double sum[4] = { 0, 0, 0, 0 };
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) {
                        double qx = x + (i + 0.5) / 4 + offset.cx, qy = y + (j + 0.5) / 4 + offset.cy;
                        m.Map(qx, qy);
                        const Px q = bilinear.At(qx, qy);
                        sum[0] += q.b * q.a;
                        sum[1] += q.g * q.a;
                        sum[2] += q.r * q.a;
                        sum[3] += q.a;
                    }
                const double a = sum[3] / 16;
                s = a < 0.5 ? kClear
                            : Px { int(std::lround(sum[0] / 16 / a)), int(std::lround(sum[1] / 16 / a)),
                                   int(std::lround(sum[2] / 16 / a)), int(std::lround(a)) };
                break;
            }
            default: {
                double fx = 1, fy = 1;
                Footprint(m, px, py, fx, fy);
                s = filtered.At(sx, sy, fx, fy);
                break;
            }
            }
            if (!keepAlpha)
                s = Px { Div255(s.b * s.a), Div255(s.g * s.a), Div255(s.r * s.a), 255 };
            dl.Store(d, s);
        }
    }
    return true;
}

} // namespace Raster
