// QCBitmap: a picture with transparency made from PNG bytes, such as a "PNG"
// resource of a module, kept as rows of blue, green, red and alpha bytes
// (alpha not premultiplied). Blend lays it over rows of the same kind.
#pragma once

#include <Kernel/RefCount.h>
#include <windows.h>

#include <cstdint>
#include <vector>

class QCBitmap : public Kernel::CRefCount
{
public:
    QCBitmap() = default;

    // The resource of type "PNG" with the id in the module; false (and an
    // empty bitmap) when it is missing or not a PNG picture.
    bool LoadPNGResource(HINSTANCE module, UINT id);
    bool LoadPNG(const BYTE* bytes, size_t size);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsEmpty() const { return m_width == 0 || m_height == 0; }
    // The pixel's blue, green, red and alpha bytes as 0xAARRGGBB.
    uint32_t GetPixel(int x, int y) const;

    // Blends the picture at (x, y) over rows of 32-bit blue, green, red and
    // unused bytes (stride bytes a row), its alpha scaled by opacity / 255;
    // grey lays it as its lightness. The parts outside the rows are left out.
    void Blend(BYTE* rows, int width, int height, int stride, int x, int y, BYTE opacity, bool grey) const;

private:
    int m_width { 0 };
    int m_height { 0 };
    std::vector<BYTE> m_pixels;
};
