// Small pictures for the toolkit's tests, made in memory or by outside
// programs, and the checks made on what comes back.
#pragma once

#include <vnimaging.h>
#include <vnpath.h>

#include <TestSupport/Programs.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ImagingTest {

// A 32-bit bitmap with a pattern in every channel, alpha included.
inline IMGBITMAPHANDLE Pattern(LONG width, LONG height, bool opaque = false)
{
    IMGBITMAPHANDLE bitmap;
    ImgCreateBitmap(&bitmap, width, height, 32);
    for (LONG y = 0; y < height; ++y) {
        BYTE* row = ImgGetRow(&bitmap, y);
        for (LONG x = 0; x < width; ++x) {
            row[x * 4] = BYTE(x * 255 / std::max<LONG>(1, width - 1));        // blue
            row[x * 4 + 1] = BYTE(y * 255 / std::max<LONG>(1, height - 1));   // green
            row[x * 4 + 2] = BYTE(std::max<LONG>(0, 200 - x * 5 - y * 3));       // red
            row[x * 4 + 3] = opaque ? 255 : BYTE(255 - x * 10);
        }
    }
    return bitmap;
}

// Peak signal to noise of the colour bytes of two 32-bit bitmaps of one size.
inline double Psnr(const IMGBITMAPHANDLE& a, const IMGBITMAPHANDLE& b)
{
    double sum = 0;
    size_t n = 0;
    for (LONG y = 0; y < a.Height; ++y)
        for (LONG x = 0; x < a.Width; ++x)
            for (int c = 0; c < 3; ++c) {
                const double d = double(ImgGetRow(&a, y)[x * 4 + c]) - ImgGetRow(&b, y)[x * 4 + c];
                sum += d * d;
                ++n;
            }
    if (sum == 0)
        return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

inline std::wstring Wide(const std::string& native)
{
    return VnFromNativePath(native);
}

} // namespace ImagingTest
