// Resampling one bitmap into another through a planar transform, with a stack
// of options: each Push has its Pop, and Apply uses the innermost values.
#pragma once

#include <Kernel/BaseBitmap.h>

#include <Q2DDblSize.h>
#include <Q2DLtPlanar.h>

#include <vector>

namespace Raster {

// The filters, by the engine's resampling codes.
enum Resample : int {
    Resample_Nearest = 0,
    Resample_Box = 1,      // the average over each output pixel's footprint
    Resample_Bilinear = 2,
    Resample_Bicubic = 3,  // Catmull-Rom
    Resample_Lanczos3 = 4,
    Resample_Precise = 5,  // 4 x 4 bilinear samples over each output pixel
};

class CDeformer
{
public:
    CDeformer();

    // From destination pixel coordinates to source pixel coordinates (pixel
    // centres at half units). The identity at first.
    void PushTransform(const Q2DLtPlanar& dstToSrc);
    void PopTransform();
    void PushResampleOption(Resample option);
    void PopResampleOption();
    // How source pixels are read; only 0 (read as stored) is known.
    void PushAcquireOption(int option);
    void PopAcquireOption();
    // Added to each destination pixel centre before it is mapped.
    void PushPixelSamplingOffset(const Q2DDblSize& offset);
    void PopPixelSamplingOffset();
    // 32 makes the result carry the sampled alpha even in a destination format
    // without alpha; otherwise such a destination takes the samples laid onto
    // black, opaque.
    void PushBitsPerPixel(int bits);
    void PopBitsPerPixel();

    // Fills dstRect of the destination from srcRect of the source (transparent
    // black beyond it). False when the depths are not 24 or 32 bits, the
    // acquire option is unknown, or a stack was popped empty.
    bool Apply(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const CRect& srcRect, const CRect& dstRect);

private:
    std::vector<Q2DLtPlanar> m_transforms;
    std::vector<Resample> m_options;
    std::vector<int> m_acquire;
    std::vector<Q2DDblSize> m_offsets;
    std::vector<int> m_bits;
    bool m_unbalanced { false };
};

} // namespace Raster

using Raster::CDeformer;
