/*
 * Paints small bitmaps into a memory DC and compares the resulting pixels with values computed in
 * the test. The DC wrapper starts out white and gives direct access to its pixels, so both painted
 * and untouched areas can be checked. Source pictures vary by position, which exposes wrong
 * scaling or flipped rows. The tests cover alpha blending over a checkerboard, plain stretching,
 * and calls that must paint nothing.
 */
#include "engine/bitmaps/Bitmap.h"

#include <QuarnGDI/bitmaps/DevicePainter.h>

#include <afxdc.h>
#include <vngdi.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A memory DC over a top-down 32-bit DIB section whose pixels the test reads.
class CMemoryDC
{
public:
    CMemoryDC(int width, int height) : m_width(width)
    {
        QuarnGDI::InstallDevicePainter();
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the section top-down, so row 0 in memory is the top row that
        // Pixel expects.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_dc.Attach(::CreateCompatibleDC(nullptr));
        m_bitmap = ::CreateDIBSection(m_dc.m_hDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<BYTE*>(bits);
        // The previous bitmap is kept because it has to be selected back before this one can be
        // deleted.
        m_old = ::SelectObject(m_dc.m_hDC, m_bitmap);
        // White marks pixels that no painting has touched.
        std::memset(m_bits, 0xFF, size_t(width) * height * 4);
    }
    // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the old
    // one goes back first and the DC is released last.
    ~CMemoryDC()
    {
        ::SelectObject(m_dc.m_hDC, m_old);
        ::DeleteObject(m_bitmap);
        m_dc.DeleteDC();
    }
    CDC* DC() { return &m_dc; }
    // Blue, green, red of a pixel.
    const BYTE* Pixel(int x, int y)
    {
        ::GdiFlush();
        // GDI may batch drawing calls, hence the flush before memory is read. Rows are m_width * 4
        // bytes apart, as 32-bit rows need no padding.
        return m_bits + (size_t(y) * m_width + x) * 4;
    }

private:
    int m_width;
    CDC m_dc;
    HBITMAP m_bitmap { nullptr };
    HGDIOBJ m_old { nullptr };
    // Belongs to the DIB section, so it is valid until m_bitmap is deleted.
    BYTE* m_bits { nullptr };
};

// A 10 x 9 bitmap of the given format whose pixels vary by position, all with
// the alpha given.
Kernel::CPtr<QuarnAV::CBitmap> Picture(Kernel::PixelFormat format, BYTE alpha)
{
    Kernel::CPtr<QuarnAV::CBitmap> bitmap(new QuarnAV::CBitmap);
    bitmap->CreateEx(10, 9, format, true, false);
    for (LONG y = 0; y < 9; ++y)
        for (LONG x = 0; x < 10; ++x) {
            // The picture is created bottom-up, and looking up the address by point hides that row
            // order from the loop.
            BYTE* p = bitmap->GetBits(CPoint(x, y));
            // The largest values are 180, 200 and 200, so none of the channels wraps. Four bytes
            // are written per pixel, which requires a 32-bit format.
            p[0] = BYTE(20 * x);
            p[1] = BYTE(25 * y);
            p[2] = BYTE(200 - 10 * x);
            p[3] = alpha;
        }
    return bitmap;
}

BYTE Blend(BYTE background, BYTE source, BYTE alpha)
{
    // Weighted sum divided by 255 with rounding, without a division. For background 64, source 200
    // and alpha 128, v = 33728 and the result is 132. A plain shift by 8 would turn white over
    // white into 254.
    unsigned v = background * (255u - alpha) + source * alpha;
    return BYTE(((v >> 8) + v + 128) >> 8);
}

} // namespace

TEST(EngineBitmapPaint, HalfTransparentPixelsLieOverTheCheckerboard)
{
    CMemoryDC memory(48, 40);
    Kernel::CPtr<QuarnAV::CBitmap> picture = Picture(Kernel::PixelFormat_32Alpha, 128);
    const CRect target(3, 2, 3 + 23, 2 + 31);
    const CRect source(1, 1, 9, 8);
    ASSERT_EQ(picture->BlendToDevice(memory.DC(), target, source, true), target);

    // Steps through the source in fixed point with 18 fraction bits: (8 << 18) / 23 = 91180. The
    // last column gives (22 * 91180) >> 18 = 7, the last of the 8 source columns; rounding the
    // step down keeps it from running past the end.
    const long long stepX = (static_cast<long long>(source.Width()) << 18) / target.Width();
    const long long stepY = (static_cast<long long>(source.Height()) << 18) / target.Height();
    for (int y = 0; y < target.Height(); ++y)
        for (int x = 0; x < target.Width(); ++x) {
            const BYTE* src = picture->GetBits(CPoint(source.left + int((x * stepX) >> 18), source.top + int((y * stepY) >> 18)));
            // Squares of 8 pixels alternate between 0 and 64, counted from the target's corner and
            // not from the DC's: (8, 0) is 64, (8, 8) is 0.
            const BYTE board = ((x ^ y) & 8) ? 64 : 0;
            const BYTE* out = memory.Pixel(target.left + x, target.top + y);
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(out[c], Blend(board, src[c], 128)) << x << "," << y << " channel " << c;
        }
    const BYTE* outside = memory.Pixel(1, 1);
    EXPECT_EQ(outside[0], 0xFF);
    // The target spans x from 3 up to but not including 26, so this is the first column to its
    // right.
    EXPECT_EQ(memory.Pixel(26, 2)[1], 0xFF);
}

TEST(EngineBitmapPaint, WithoutBlendOrAlphaThePixelsAreStretchedAsTheyAre)
{
    struct Case
    {
        Kernel::PixelFormat format;
        bool blend;
    } cases[] = { { Kernel::PixelFormat_32Alpha, false }, { Kernel::PixelFormat_32, true } };
    for (const Case& c : cases) {
        CMemoryDC memory(40, 36);
        // With alpha 0, blending would leave no trace of the picture, so matching colours show
        // that alpha was ignored.
        Kernel::CPtr<QuarnAV::CBitmap> picture = Picture(c.format, 0);
        const CRect target(0, 0, 20, 18);
        ASSERT_EQ(picture->BlendToDevice(memory.DC(), target, CRect(0, 0, 10, 9), c.blend), target);
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 20; ++x) {
                // The target is exactly twice the source in both directions, so each source pixel
                // covers a 2 x 2 block.
                const BYTE* src = picture->GetBits(CPoint(x / 2, y / 2));
                const BYTE* out = memory.Pixel(x, y);
                ASSERT_EQ(out[0], src[0]) << x << "," << y;
                ASSERT_EQ(out[1], src[1]) << x << "," << y;
                ASSERT_EQ(out[2], src[2]) << x << "," << y;
            }
    }
}

TEST(EngineBitmapPaint, NothingToPaintGivesAnEmptyRectangle)
{
    CMemoryDC memory(8, 8);
    Kernel::CPtr<QuarnAV::CBitmap> picture = Picture(Kernel::PixelFormat_32Alpha, 255);
    // The three calls have a target of zero width, a source wider than the 10-pixel picture, and a
    // bitmap without pixels.
    EXPECT_EQ(picture->BlendToDevice(memory.DC(), CRect(2, 2, 2, 6), CRect(0, 0, 10, 9), true), CRect(0, 0, 0, 0));
    EXPECT_EQ(picture->BlendToDevice(memory.DC(), CRect(0, 0, 4, 4), CRect(0, 0, 40, 9), true), CRect(0, 0, 0, 0));
    QuarnAV::CBitmap empty;
    EXPECT_EQ(empty.BlendToDevice(memory.DC(), CRect(0, 0, 4, 4), CRect(0, 0, 4, 4), false), CRect(0, 0, 0, 0));
    // (3, 3) lies inside the 4 x 4 target of the last two calls, so white shows that they painted
    // nothing.
    EXPECT_EQ(memory.Pixel(3, 3)[0], 0xFF);
}
