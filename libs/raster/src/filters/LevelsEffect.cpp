/*
 * Measures a bitmap's tonal range and offers it as levels settings. Both public entry points count
 * values in one histogram, then move in from each end past a small share of the counts to find
 * black and white. A successful measurement is kept until MakeParams turns it into a new
 * CLevelsParams, so measure first; a bitmap that cannot be read returns false and leaves the
 * earlier result.
 */
#include "Raster/LevelsEffect.h"

#include "Raster/LevelsParams.h"

#include <Kernel/BaseBitmap.h>

#include <array>
#include <cstdint>

bool CLevelsEffect::AutoLevels(const Kernel::CBaseBitmap& bitmap) { return Auto(bitmap, false); }

bool CLevelsEffect::AutoContrast(const Kernel::CBaseBitmap& bitmap) { return Auto(bitmap, true); }

bool CLevelsEffect::Auto(const Kernel::CBaseBitmap& bitmap, bool brightness)
{
    const LONG bpp = bitmap.GetBitsPerPixel();
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || (bpp != 8 && bpp != 24 && bpp != 32) || bitmap.GetBits() == nullptr)
        return false;
    // Colour channels only: the fourth byte of a 32-bit pixel is alpha.
    const int channels = bpp == 8 ? 1 : 3;
    const int step = bpp / 8;
    std::array<std::uint64_t, 256> histogram {};
    std::uint64_t total = 0;
    for (LONG y = 0; y < bitmap.Height(); ++y) {
        const BYTE* pRow = bitmap.GetBits(CPoint(0, y));
        for (LONG x = 0; x < bitmap.Width(); ++x) {
            const BYTE* pPixel = pRow + x * step;
            // With brightness set, a colour pixel counts once by its luminance; otherwise its
            // three channels count separately in the shared histogram.
            if (brightness && channels == 3) {
                // Stored blue, green, red.
                ++histogram[(114 * pPixel[0] + 587 * pPixel[1] + 299 * pPixel[2] + 500) / 1000];
                ++total;
                continue;
            }
            for (int c = 0; c < channels; ++c) {
                ++histogram[pPixel[c]];
                ++total;
            }
        }
    }
    const std::uint64_t clip = total * kClipPerMille / 1000;
    int black = 0;
    // Values are passed over while their running count stays within clip. With clip 5 and counts
    // 3, 2, 4 at values 0, 1, 2, black passes 0 and 1 and stops at 2.
    for (std::uint64_t below = 0; black < 255 && below + histogram[static_cast<size_t>(black)] <= clip; ++black)
        below += histogram[static_cast<size_t>(black)];
    int white = 255;
    for (std::uint64_t above = 0; white > 0 && above + histogram[static_cast<size_t>(white)] <= clip; --white)
        above += histogram[static_cast<size_t>(white)];
    if (white <= black) {
        // One value throughout: nothing to stretch.
        black = 0;
        white = 255;
    }
    m_inBlack = black;
    m_inWhite = white;
    return true;
}

CLevelsParams* CLevelsEffect::MakeParams() const
{
    return new CLevelsParams(m_inBlack, m_inWhite, 1.0, 0, 255);
}
