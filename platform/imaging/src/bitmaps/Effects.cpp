// Effects applied to a bitmap in place.
#include <vnimaging.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

// Sharpens by adding back the difference between the picture and a Gaussian blur of it. The blur
// is completed in a separate float plane first, so the last loop can overwrite the bitmap without
// disturbing its own input. The buffers are allocated before the first write, so a failed
// allocation leaves the picture as it was.
int ImgUnsharpMaskBitmap(IMGBITMAPHANDLE* pBitmap, int amount, int radius)
{
    if (!pBitmap || !pBitmap->Data || pBitmap->Width <= 0 || pBitmap->Height <= 0)
        return IMG_ERROR_NO_BITMAP;
    const LONG bits = pBitmap->BitsPerPixel;
    if (bits != 8 && bits != 24 && bits != 32)
        return IMG_ERROR_INV_PARAMETER;
    if (amount <= 0 || radius <= 0)
        return IMG_SUCCESS;
    radius = std::min(radius, 1000);
    // The radius counts tenths of a pixel: 10 gives sigma 1 and half 3, a kernel of 7 weights,
    // while the cap of 1000 gives half 300.
    const double sigma = radius / 10.0;
    const int half = std::max(1, int(std::ceil(3 * sigma)));
    const LONG width = pBitmap->Width, height = pBitmap->Height, bpp = bits / 8;
    const LONG channels = bits == 32 ? 3 : bpp;  // alpha stays
    std::vector<float> kernel, blurred, line;
    try {
        kernel.resize(size_t(2 * half + 1));
        blurred.resize(size_t(width) * height * channels);
        line.resize(size_t(std::max(width, height)));
    } catch (const std::bad_alloc&) {
        return IMG_ERROR_NO_MEMORY;
    }
    double sum = 0;
    for (int i = -half; i <= half; ++i)
        sum += kernel[size_t(i + half)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    // The weights must add up to 1. A flat area then blurs to itself, its difference is zero and
    // sharpening does not shift its brightness.
    for (float& k : kernel)
        k = float(k / sum);
    // Separable: rows into the work plane, then its columns in place; edges
    // repeat the outermost pixel.
    const auto at = [&](LONG x, LONG y, LONG c) -> float& { return blurred[(size_t(y) * width + x) * channels + c]; };
    for (LONG y = 0; y < height; ++y) {
        const BYTE* row = ImgGetRow(pBitmap, y);
        for (LONG c = 0; c < channels; ++c)
            for (LONG x = 0; x < width; ++x) {
                float v = 0;
                for (int i = -half; i <= half; ++i)
                    v += kernel[size_t(i + half)] * row[std::clamp<LONG>(x + i, 0, width - 1) * bpp + c];
                at(x, y, c) = v;
            }
    }
    // The column pass writes into the plane it reads, so the column is copied to line first.
    // Otherwise the rows below would average values that are already blurred.
    for (LONG x = 0; x < width; ++x)
        for (LONG c = 0; c < channels; ++c) {
            for (LONG y = 0; y < height; ++y)
                line[size_t(y)] = at(x, y, c);
            for (LONG y = 0; y < height; ++y) {
                float v = 0;
                for (int i = -half; i <= half; ++i)
                    v += kernel[size_t(i + half)] * line[size_t(std::clamp<LONG>(y + i, 0, height - 1))];
                at(x, y, c) = v;
            }
        }
    const float gain = amount / 100.0f;
    for (LONG y = 0; y < height; ++y) {
        BYTE* row = ImgGetRow(pBitmap, y);
        for (LONG x = 0; x < width; ++x)
            for (LONG c = 0; c < channels; ++c) {
                BYTE& p = row[x * bpp + c];
                // With amount 150 the gain is 1.5, so a pixel of 120 over a blur of 100 becomes
                // 120 + 30 = 150. Clamping comes before the cast because a BYTE would wrap around.
                p = BYTE(std::clamp(std::lround(p + gain * (p - at(x, y, c))), 0L, 255L));
            }
    }
    return IMG_SUCCESS;
}

// Replaces each colour value by the median of the size by size window around it. The windows read
// from a copy of the pixels, since rows above the current one have already been overwritten by the
// time they are needed.
int ImgMedianFilterBitmap(IMGBITMAPHANDLE* pBitmap, int size)
{
    if (!pBitmap || !pBitmap->Data || pBitmap->Width <= 0 || pBitmap->Height <= 0)
        return IMG_ERROR_NO_BITMAP;
    const LONG bits = pBitmap->BitsPerPixel;
    if (bits != 8 && bits != 24 && bits != 32)
        return IMG_ERROR_INV_PARAMETER;
    if (size <= 1)
        return IMG_SUCCESS;
    size = std::min(size, 255);
    // An even size cannot be centred, so the extra column and row lie to the right and below: size
    // 4 gives before 1 and after 2, size 5 gives 2 and 2.
    const LONG before = (size - 1) / 2, after = size / 2;
    const LONG width = pBitmap->Width, height = pBitmap->Height, bpp = bits / 8;
    const LONG channels = bits == 32 ? 3 : bpp;  // alpha stays
    std::vector<BYTE> source;
    try {
        source.resize(size_t(width) * height * bpp);
    } catch (const std::bad_alloc&) {
        return IMG_ERROR_NO_MEMORY;
    }
    for (LONG y = 0; y < height; ++y)
        std::copy_n(ImgGetRow(pBitmap, y), size_t(width) * bpp, source.begin() + ptrdiff_t(y) * width * bpp);
    const auto at = [&](LONG x, LONG y, LONG c) {
        return source[(size_t(std::clamp<LONG>(y, 0, height - 1)) * width + std::clamp<LONG>(x, 0, width - 1)) * bpp +
                      c];
    };
    // A histogram of the window slides along each row: a column leaves, a
    // column enters, and the median is found by counting up to the middle.
    const int middle = (size * size) / 2;
    for (LONG c = 0; c < channels; ++c)
        for (LONG y = 0; y < height; ++y) {
            // The histogram is built afresh for the first pixel of a row. Positions outside the
            // picture count the nearest edge pixel again, so the total is size * size at the
            // borders too.
            int histogram[256] = {};
            for (LONG dy = -before; dy <= after; ++dy)
                for (LONG dx = -before; dx <= after; ++dx)
                    ++histogram[at(dx, y + dy, c)];
            BYTE* row = ImgGetRow(pBitmap, y);
            for (LONG x = 0;; ++x) {
                int seen = 0, value = 0;
                // For size 3 middle is 4, so the loop stops at the fifth smallest of nine values.
                // The total exceeds middle, which ends the loop before value can pass 255.
                while ((seen += histogram[value]) <= middle)
                    ++value;
                row[x * bpp + c] = BYTE(value);
                if (x + 1 == width)
                    break;
                for (LONG dy = -before; dy <= after; ++dy) {
                    // The leaving column goes through the same clamping as when it was counted in,
                    // so no count can drop below zero.
                    --histogram[at(x - before, y + dy, c)];
                    ++histogram[at(x + after + 1, y + dy, c)];
                }
            }
        }
    return IMG_SUCCESS;
}
