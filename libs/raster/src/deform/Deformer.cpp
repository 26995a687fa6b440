#include <Raster/Deformer.h>

#include "pixels/KernelSampling.h"
#include "pixels/Sampling.h"

#include <cmath>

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
