// Sampling through a separable filter kernel widened by the output pixel's
// footprint, so that shrinking averages every source pixel it covers.
#pragma once

#include "pixels/Pixels.h"

namespace Raster::Pixels {

enum class Kernel1D { Box, Tent, CatmullRom, Lanczos3 };

class CKernelSampler
{
public:
    CKernelSampler(const Kernel::CBaseBitmap& source, const CRect& rect, Kernel1D kernel);

    // The sample at (x, y) for an output pixel covering footprintX by footprintY
    // source pixels (below 1 the kernel keeps its own width).
    Px At(double x, double y, double footprintX, double footprintY) const;

private:
    double Weight(double t) const;
    double Radius() const;

    const Kernel::CBaseBitmap& m_source;
    Layout m_layout;
    CRect m_rect;
    Kernel1D m_kernel;
};

} // namespace Raster::Pixels
