// Gaussian convolution of 8-, 24- and 32-bit bitmaps, as the blur effects use it.
// The kernel for a blur amount b is the Gaussian of standard deviation b, cut at
// the radius floor(3 b) and normalised to sum 1; it is applied across rows and
// then down columns, in 16-bit fixed point (AVX2 or SSE2 where the build and the
// processor have them, Kernel::IsAVX2Available and IsSSEAvailable; plain loops
// give the same bytes); large kernels as sliding sums in single precision
// (AVX-512, AVX2, SSE2 or plain loops, within 1 of each other); colours
// weighted by alpha in single precision down the same units, tap by tap or,
// from a smaller radius than the others, as sliding sums.
#pragma once

#include <Kernel/BaseBitmap.h>

#include <vector>

namespace Raster {

class CConvolver
{
public:
    // How the colour bytes of 32-bit pixels are weighted.
    enum AlphaMode : int {
        // Every byte on its own.
        Alpha_Plain = 0,
        // Colours weighted by their alpha, so that transparent pixels lend no
        // colour to their neighbours; the alpha byte is blurred on its own.
        Alpha_Weighted = 2,
    };

    // The largest radius a kernel may have; blur amounts beyond it are cut there.
    static constexpr int s_nMaxRadius = 1000;

    // The reach of the kernel for a blur amount, in whole pixels (0 for amounts
    // below 1/3, and for amounts that are not numbers).
    static int GetGaussianRadius(double blur);

    // Makes the kernel; false (and the identity kernel) for a negative amount or
    // one that is not a number.
    bool SetGaussian(double blur);
    int GetRadius() const { return int(m_weights.size()) - 1; }

    // Kernels of this radius and more (blur amounts from about 7 on) are
    // applied as sliding sums of a few cosines fitted to the Gaussian, whose cost
    // does not grow with the radius, within 1 of the direct form (see
    // Convolver.cpp); smaller ones tap by tap. One byte to a pixel, whose rows
    // the sliding sums take sixteen at a time through more moves, slides from
    // the second radius (blur amounts from 18 on). Colours weighted by alpha,
    // whose taps are in single precision, slide from the third (blur amounts
    // from about 2.7 on), within 1 of the direct form where the alpha is more
    // than a few units (a colour with less is divided by too little for the
    // sums' rounding). Tests move all three to compare the two forms.
    static constexpr int s_nSlidingRadius = 20;
    static constexpr int s_nSlidingRadius8 = 54;
    static constexpr int s_nSlidingRadiusWeighted = 8;
    void SetSlidingRadius(int radius) { m_slidingRadius = m_slidingRadius8 = m_slidingRadiusWeighted = radius; }

    // The first setting: pixels that the source lacks. Only the source's pixels
    // count, with the kernel's weights renormalised over them (the only mode).
    // The second setting: how 32-bit colours are weighted.
    void SetAlphaMode(AlphaMode mode) { m_alphaMode = mode; }
    AlphaMode GetAlphaMode() const { return m_alphaMode; }

    // Writes the convolution of the source rectangle into the destination with
    // the rectangle's top-left at the point. Source pixels within the radius of
    // the rectangle are read where they lie inside the readable rectangle given
    // (by default the source's clip rectangle), within the source's pixels.
    // The point (-1, -1) means: onto the rectangle itself when the destination
    // is the source (or already has pixels), and at (0, 0) of a destination that
    // has no pixels yet, which is first given pixels of the rectangle's size and
    // the source's depth. Destination and source may be the same bitmap. False
    // when the depths differ, the destination cannot be made, or the rectangle
    // or its destination reaches outside the bitmaps.
    bool Convolve(Kernel::CBaseBitmap* destination, const Kernel::CBaseBitmap* source, const CRect& rect,
                  CPoint point, const CRect* readable = nullptr) const;

private:
    // Half the kernel, centre first.
    std::vector<double> m_weights { 1.0 };
    double m_blur { 0.0 };
    int m_slidingRadius { s_nSlidingRadius };
    int m_slidingRadius8 { s_nSlidingRadius8 };
    int m_slidingRadiusWeighted { s_nSlidingRadiusWeighted };
    AlphaMode m_alphaMode { Alpha_Plain };
};

} // namespace Raster
