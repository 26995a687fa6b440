/*
 * Decodes PNG images from memory or a module's resources into rows of four-byte BGRA pixels, top
 * row first, and blends them onto other pixel rows. Loading empties the bitmap first and fills it
 * only once decoding has succeeded, so after a failure the size is zero, GetPixel gives 0 and
 * Blend draws nothing.
 */
#include <Common/Bitmap.h>

#include <png.h>

#include <cstring>

bool QCBitmap::LoadPNGResource(HINSTANCE module, UINT id)
{
    m_width = m_height = 0;
    m_pixels.clear();
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
    if (found == nullptr)
        return false;
    HGLOBAL loaded = ::LoadResource(module, found);
    const DWORD size = ::SizeofResource(module, found);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    return bytes != nullptr && LoadPNG(static_cast<const BYTE*>(bytes), size);
}

bool QCBitmap::LoadPNG(const BYTE* bytes, size_t size)
{
    m_width = m_height = 0;
    m_pixels.clear();
    png_image image;
    // libpng's simplified reader requires a cleared structure with the version set before reading
    // begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (bytes == nullptr || !png_image_begin_read_from_memory(&image, bytes, size))
        return false;
    // Icons and buttons: a side of 4096 pixels is far beyond any of them.
    if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) {
        // The header has been read by now, so the decoder's own memory must be released when
        // stopping early.
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    // Four bytes a pixel; the side limit above keeps this to 64 MiB at most.
    std::vector<BYTE> pixels(size_t(PNG_IMAGE_SIZE(image)));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    m_width = int(image.width);
    m_height = int(image.height);
    m_pixels.swap(pixels);
    return true;
}

uint32_t QCBitmap::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const BYTE* p = &m_pixels[(size_t(y) * m_width + x) * 4];
    // Stored as blue, green, red, alpha and returned as 0xAARRGGBB: opaque red gives 0xFFFF0000.
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

void QCBitmap::Blend(BYTE* rows, int width, int height, int stride, int x, int y, BYTE opacity, bool grey) const
{
    for (int row = 0; row < m_height; ++row) {
        // Pixels that fall outside the target are skipped one by one, so x and y may be negative.
        const int ty = y + row;
        if (ty < 0 || ty >= height)
            continue;
        for (int column = 0; column < m_width; ++column) {
            const int tx = x + column;
            if (tx < 0 || tx >= width)
                continue;
            const BYTE* s = &m_pixels[(size_t(row) * m_width + column) * 4];
            BYTE* d = rows + size_t(ty) * stride + size_t(tx) * 4;
            // Adding 127 rounds to the nearest: alpha 128 at opacity 128 gives 64.
            const int alpha = (s[3] * opacity + 127) / 255;
            int colour[3] = { s[0], s[1], s[2] };
            if (grey) {
                // The weights add up to 256, so the shift divides them out and white stays 255.
                const int light = (colour[0] * 29 + colour[1] * 150 + colour[2] * 77 + 128) >> 8;
                colour[0] = colour[1] = colour[2] = light;
            }
            // Only the three colour bytes are mixed; the target's fourth byte keeps its value.
            for (int c = 0; c < 3; ++c)
                d[c] = BYTE((colour[c] * alpha + d[c] * (255 - alpha) + 127) / 255);
        }
    }
}
