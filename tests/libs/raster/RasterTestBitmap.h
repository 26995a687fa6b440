// A bitmap in plain memory for the raster library's tests, top line first, with
// a settable pixel format and per-pixel access.
#pragma once

#include <Kernel/BaseBitmap.h>

#include <array>
#include <vector>

namespace RasterTest {

using Pixel = std::array<int, 4>; // blue, green, red, alpha (alpha unused at 24 bits)

// Pixels live in a vector the object owns; the base's m_origin, set in Create, records which way
// the rows run.
class CTestBitmap : public Kernel::CBaseBitmap
{
public:
    CTestBitmap(LONG width, LONG height, Kernel::PixelFormat format) : m_format(format)
    {
        Create(width, height, Kernel::BitsPerPixelOf(format), Kernel::ColourOrder_BGR, Kernel::Origin_TopDown);
    }
    // Can be called again to lay the bitmap out anew, as a subclass may do for another origin. The
    // pixel format stays as the constructor set it, so bits should agree with it.
    bool Create(LONG width, LONG height, LONG bits, Kernel::ColourOrder order, Kernel::BitmapOrigin origin) override
    {
        m_width = width;
        m_height = height;
        m_bits = bits;
        m_colourOrder = order;
        m_origin = origin;
        // Rows are rounded up to four bytes: 5 pixels at 24 bits take 15 bytes, so row is 16 and
        // the padding 1.
        const LONG row = (width * bits / 8 + 3) & ~3;
        m_padding = row - width * bits / 8;
        // Clears old contents too, so pixels nobody paints read as zero.
        m_pixels.assign(size_t(row) * size_t(height), 0);
        m_clip = CRect(0, 0, width, height);
        return true;
    }
    LONG Width() const override { return m_width; }
    LONG Height() const override { return m_height; }
    LONG GetBitsPerPixel() const override { return m_bits; }
    LONG GetScanlinePadding() const override { return m_padding; }
    using CBaseBitmap::GetBits;
    // An empty bitmap gives null.
    const BYTE* GetBits() const override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    BYTE* GetBits() override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    CRect GetClipRect() const override { return m_clip; }
    // Stores the rectangle as given, without cutting it to the bitmap, and returns the former one
    // so a caller can restore it.
    CRect SetClipRect(const CRect& rect) override
    {
        const CRect old = m_clip;
        m_clip = rect;
        return old;
    }
    // The copy has its own pixels, and the caller must delete it.
    Kernel::CBaseBitmap* Clone() const override { return new CTestBitmap(*this); }
    Kernel::PixelFormat GetPixelFormat() const override { return m_format; }

    void Fill(const Pixel& p)
    {
        for (LONG y = 0; y < m_height; ++y)
            for (LONG x = 0; x < m_width; ++x)
                Set(x, y, p);
    }
    // Ignores the clip rectangle; at 24 bits the alpha is dropped.
    void Set(LONG x, LONG y, const Pixel& p)
    {
        BYTE* d = GetBits(CPoint(x, y));
        for (LONG c = 0; c < m_bits / 8; ++c)
            d[c] = BYTE(p[size_t(c)]);
    }
    Pixel At(LONG x, LONG y) const
    {
        const BYTE* s = GetBits(CPoint(x, y));
        // Without a fourth byte alpha reads as 255; at 32 bits the stored byte is returned even
        // for an opaque format.
        return { s[0], s[1], s[2], m_bits == 32 ? s[3] : 255 };
    }

private:
    LONG m_width { 0 }, m_height { 0 }, m_bits { 0 }, m_padding { 0 };
    CRect m_clip;
    Kernel::PixelFormat m_format;
    std::vector<BYTE> m_pixels;
};

} // namespace RasterTest
