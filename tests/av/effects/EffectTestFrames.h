// Small frames for the effect tests: each pixel's bytes are known from its
// position, so a test can say what any byte held before an effect ran.
#pragma once

#include "engine/frames/VideoFrame.h"

#include <array>

namespace EffectTest {

// The bytes blue, green, red, alpha of bitmap pixel (x, y) before any effect.
inline std::array<BYTE, 4> Pattern(LONG x, LONG y)
{
    return { BYTE(10 * x + 1), BYTE(20 * y + 2), BYTE(x * y + 3), BYTE(100 + x + y) };
}

inline Kernel::CPtr<QuarnAV::CBitmap> PatternBitmap(LONG width, LONG height, Kernel::PixelFormat format, bool topDown)
{
    Kernel::CPtr<QuarnAV::CBitmap> bitmap(new QuarnAV::CBitmap);
    bitmap->CreateEx(width, height, format, true, topDown);
    const LONG bytes = bitmap->GetBytesPerPixel();
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
            for (LONG c = 0; c < bytes; ++c)
                bitmap->GetBits(CPoint(x, y))[c] = Pattern(x, y)[size_t(c)];
    return bitmap;
}

inline Kernel::CPtr<QuarnAV::CVideoFrame> FrameOf(QuarnAV::CBitmap* bitmap, const CRect& valid, const CRect& logical)
{
    Kernel::CPtr<QuarnAV::CVideoFrame> frame(new QuarnAV::CVideoFrame);
    frame->SetBitmap(bitmap);
    frame->SetValidRect(valid);
    frame->SetLogicalRect(logical);
    return frame;
}

inline const BYTE* PixelAt(const QuarnAV::CVideoFrame& frame, const CPoint& logical)
{
    const CPoint p = logical - frame.GetLogicalRect().TopLeft() + frame.GetValidRect().TopLeft();
    return frame.GetBitmap()->GetBits(p);
}

} // namespace EffectTest
