// The older library's device-context helpers, on a memory context over a
// 32-bit surface whose pixels the tests read.
#include "model/draw/BitmapWrite.h"
#include "model/draw/CellBitmap.h"
#include "model/draw/DrawUtils.h"

#include <afxgdi.h>
#include <vngdi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

// Holds a context, a bitmap selected into it and a direct pointer to the bitmap's pixels, so a
// test can draw through GDI and read the result without GetPixel.
class Surface
{
public:
    Surface(int w, int h, uint32_t fill) : m_w(w), m_h(h)
    {
        BITMAPINFO bmi {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        // A negative height makes the bitmap top-down, so row y starts at m_bits + y * m_w. At 32
        // bits a pixel the rows have no padding, which at() and CountNot rely on.
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_dc.Attach(::CreateCompatibleDC(nullptr));
        m_bitmap = ::CreateDIBSection(m_dc.GetSafeHdc(), &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<uint32_t*>(bits);
        m_old = ::SelectObject(m_dc.GetSafeHdc(), m_bitmap);
        std::fill(m_bits, m_bits + size_t(w) * h, fill);
    }
    // The old bitmap goes back first, because GDI will not delete a bitmap that is still selected
    // into a context. The context goes last.
    ~Surface()
    {
        ::SelectObject(m_dc.GetSafeHdc(), m_old);
        ::DeleteObject(m_bitmap);
        m_dc.DeleteDC();
    }
    CDC* dc() { return &m_dc; }
    // Masks off the top byte, which is no part of the colour. The rest reads 0xRRGGBB, the reverse
    // of a COLORREF: RGB(255, 0, 0) is 0x0000FF as a COLORREF but 0xFF0000 here.
    uint32_t at(int x, int y) const { return m_bits[size_t(y) * m_w + x] & 0xFFFFFF; }
    // Pass v without a top byte; otherwise every masked pixel would differ from it.
    int CountNot(uint32_t v) const
    {
        int n = 0;
        for (size_t i = 0; i < size_t(m_w) * m_h; ++i)
            n += (m_bits[i] & 0xFFFFFF) != v;
        return n;
    }

private:
    int m_w, m_h;
    CDC m_dc;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t* m_bits = nullptr;
};

TEST(PatBltRect, TheMixModeChoosesTheRasterOperation)
{
    struct Case {
        int mix;
        uint32_t expected;
    } cases[] = {
        { R2_XORPEN, 0x123456 },     // black pattern XOR leaves the pixel
        { R2_NOTXORPEN, 0xEDCBA9 },  // its inverse inverts it
        { R2_COPYPEN, 0x000000 },    // a copy paints black
    };
    for (const Case& c : cases) {
        // Each mode gets a new surface, since two of the results depend on the pixel that was
        // there before.
        Surface surface(20, 20, 0x123456);
        CBrush black(RGB(0, 0, 0));
        surface.dc()->SetROP2(c.mix);
        FillRectWithBrush(surface.dc(), CRect(2, 2, 8, 8), &black);
        EXPECT_EQ(surface.at(4, 4), c.expected) << c.mix;
        // (10, 10) lies outside the rectangle, so it must keep its colour in every mode.
        EXPECT_EQ(surface.at(10, 10), 0x123456u) << c.mix;
    }
}

TEST(PatBltRect, FarRectanglesAreClippedFirst)
{
    // The rectangles reach far past the surface on the left or the right. Only the visible part
    // may change: for the last one that is x 5 to 30 and y 5 to 12, so 25 * 7 = 175 pixels.
    for (CRect rect : { CRect(-20000, 10, 50, 60), CRect(-15999, 10, 50, 60), CRect(5, 5, 90000, 12) }) {
        Surface surface(30, 30, 0xFFFFFF);
        CBrush black(RGB(0, 0, 0));
        FillRectWithBrush(surface.dc(), rect, &black);
        CRect visible;
        visible.IntersectRect(&rect, CRect(0, 0, 30, 30));
        EXPECT_EQ(surface.CountNot(0xFFFFFF), visible.Width() * visible.Height());
    }
    // Outside the clip box altogether: nothing.
    Surface surface(30, 30, 0xFFFFFF);
    CBrush black(RGB(0, 0, 0));
    FillRectWithBrush(surface.dc(), CRect(-30000, -30000, -20000, -20000), &black);
    EXPECT_EQ(surface.CountNot(0xFFFFFF), 0);
}

TEST(FrameRectPat, PaintsEachFramePixelOnce)
{
    Surface surface(20, 20, 0x000000);
    CBrush white(RGB(255, 255, 255));
    // FrameRectPat takes no brush and paints with the one selected into the context. The old brush
    // is put back before white is destroyed.
    CBrush* old = surface.dc()->SelectObject(&white);
    surface.dc()->SetROP2(R2_XORPEN);  // a pixel painted twice would return to black
    FrameRectPat(surface.dc(), CRect(3, 3, 13, 13), 2);
    surface.dc()->SelectObject(old);
    // The frame is 10 x 10 and 2 thick, which leaves a 6 x 6 hole: 100 - 36 = 64. Corners painted
    // by two sides would be XORed back to black and lower the count.
    EXPECT_EQ(surface.CountNot(0x000000), 64);
    EXPECT_EQ(surface.at(3, 3), 0xFFFFFFu);
    EXPECT_EQ(surface.at(7, 7), 0x000000u);
}

TEST(BitmapWrite, MemoryContextsAreAtLeastOnePixel)
{
    CBitmapWrite bitmap;
    CDC* dc = bitmap.CreateMemDC(0, 7);
    ASSERT_NE(dc, nullptr);
    BITMAP info {};
    bitmap.GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 7);
    DeleteMemDC(dc);

    CDC* mono = bitmap.CreateMonoDC(9, 0);
    ASSERT_NE(mono, nullptr);
    bitmap.GetBitmap(&info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(info.bmHeight, 1);
    DeleteMemDC(mono);
}

TEST(CellBitmap, DrawsTheChosenCell)
{
    // Three 4 x 5 cells across: red, green, blue.
    CBitmapWrite source;
    CDC* paint = source.CreateMemDC(12, 5);
    ASSERT_NE(paint, nullptr);
    const COLORREF colours[] = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255) };
    for (int i = 0; i < 3; ++i) {
        CBrush brush(colours[i]);
        FillRectWithBrush(paint, CRect(i * 4, 0, i * 4 + 4, 5), &brush);
    }
    // The context is released before the bitmap is handed on, as GDI lets a bitmap be selected
    // into only one context at a time.
    DeleteMemDC(paint);
    // Detach makes source give up the handle, so its destructor will not delete the bitmap the
    // cells now use. Three columns and one row turn 12 x 5 into cells of 4 x 5.
    CCellBitmap cells(reinterpret_cast<UINT_PTR>(HBITMAP(source.Detach())), true, 3, 1);
    EXPECT_EQ(cells.GetCellWidth(), 4);
    EXPECT_EQ(cells.GetCellHeight(), 5);

    Surface surface(20, 20, 0xFFFFFF);
    cells.DrawCell(surface.dc(), 1, 1, SRCCOPY, 2);
    // Column 1 is the green cell. Being 4 wide and centred on x = 10 it covers x 8 to 11, so (12,
    // 13) below stays white.
    cells.DrawCellCentred(surface.dc(), 10, 10, SRCCOPY, 1, 0);
    EXPECT_EQ(surface.at(2, 2), 0x0000FFu);   // blue, as the surface stores it
    EXPECT_EQ(surface.at(9, 9), 0x00FF00u);   // green, centred on (10, 10)
    EXPECT_EQ(surface.at(12, 13), 0xFFFFFFu);
}

TEST(PaintDoubleBuffered, DrawsOffScreenThenCopies)
{
    Surface surface(16, 16, 0xFFFFFF);
    CDC* drawnInto = nullptr;
    PaintDoubleBuffered(surface.dc(), CRect(0, 0, 16, 16), [&](CDC* dc) {
        drawnInto = dc;
        CBrush white(RGB(255, 255, 255)), red(RGB(255, 0, 0));
        FillRectWithBrush(dc, CRect(0, 0, 16, 16), &white);
        FillRectWithBrush(dc, CRect(4, 4, 8, 8), &red);
        EXPECT_EQ(surface.at(5, 5), 0xFFFFFFu);  // not yet on the window
    });
    // drawnInto is set inside the callback, which has run by the time the call returns; the red
    // pixel below confirms that its drawing arrived.
    EXPECT_NE(drawnInto, surface.dc());
    EXPECT_EQ(surface.at(5, 5), 0xFF0000u);
    EXPECT_EQ(surface.at(10, 10), 0xFFFFFFu);
}

} // namespace
