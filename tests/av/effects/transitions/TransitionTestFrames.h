// Small painted frames for the transition tests, and their pixels by logical position.
#pragma once

#include "EffectTestFrames.h"

#include <array>
#include <functional>

namespace TransitionTest {

// Bytes blue, green, red, alpha.
using Bgra = std::array<BYTE, 4>;

// Calls paint once per pixel, row by row, with logical coordinates: for a rectangle whose left is
// 10, bitmap column 0 gets paint(10, y). An empty rectangle never calls it.
inline Kernel::CPtr<QuarnAV::CVideoFrame> Painted(const CRect& logical,
                                                  const std::function<Bgra(LONG x, LONG y)>& paint,
                                                  Kernel::PixelFormat format = Kernel::PixelFormat_32Opaque)
{
    Kernel::CPtr<QuarnAV::CBitmap> bitmap(new QuarnAV::CBitmap);
    bitmap->CreateEx(logical.Width(), logical.Height(), format, false, true);
    for (LONG y = 0; y < logical.Height(); ++y)
        for (LONG x = 0; x < logical.Width(); ++x) {
            const Bgra p = paint(logical.left + x, logical.top + y);
            // Copies four bytes whatever the format argument says, so format must be a 32-bit one.
            std::copy(p.begin(), p.end(), bitmap->GetBits(CPoint(x, y)));
        }
    // The first rectangle is in bitmap coordinates from zero, the second keeps the caller's
    // offset.
    return EffectTest::FrameOf(bitmap, CRect(0, 0, logical.Width(), logical.Height()), logical);
}

inline Kernel::CPtr<QuarnAV::CVideoFrame> Solid(const CRect& logical, const Bgra& pixel,
                                                Kernel::PixelFormat format = Kernel::PixelFormat_32Opaque)
{
    // Capturing pixel by reference is enough, since Painted finishes calling the lambda before it
    // returns.
    return Painted(logical, [&](LONG, LONG) { return pixel; }, format);
}

inline Bgra At(const QuarnAV::CVideoFrame& frame, LONG x, LONG y)
{
    const BYTE* p = EffectTest::PixelAt(frame, CPoint(x, y));
    // Returns the four bytes by value, so the result stays valid after the frame is released.
    return { p[0], p[1], p[2], p[3] };
}

} // namespace TransitionTest
