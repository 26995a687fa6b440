// Binary and ternary raster operations on 32-bit pixels, bit for bit.
#include "GdiTestUtil.h"

#include <functional>

namespace {

// A busy background: every pixel different, top bytes included.
void Busy(Surface &s)
{
    // The top byte is x ^ y and the rest a sum of two products, so an operation that touches the
    // unused top byte shows up too. At (3, 5) the top byte is 6 and the rest 0x03090F + 0x230F37,
    // which gives 0x06261846.
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) s.at(x, y) = 0x01000000u * (uint32_t)(x ^ y) + (uint32_t)(x * 0x10305 + y * 0x07030B);
}

// One shape to draw and undraw. The test calls draw twice on the same DC, so each call must set up
// whatever pen, brush or position it needs and paint exactly the same pixels both times.
struct Feedback {
    const char *name;
    std::function<void(HDC)> draw;
};

TEST(RasterOp, XorFeedbackDrawnTwiceLeavesTheBitmapAsItWas)
{
    const std::vector<Feedback> shapes = {
        {"line", [](HDC dc) { MoveToEx(dc, 3, 5, nullptr); LineTo(dc, 57, 41); }},
        {"hollow rectangle", [](HDC dc) {
             // Replaces the test's solid brush, so only the outline is drawn. It stays selected
             // afterwards, which does no harm because the second call selects it again.
             SelectObject(dc, GetStockObject(NULL_BRUSH));
             Rectangle(dc, 4, 4, 50, 30);
         }},
        {"filled ellipse", [](HDC dc) { Ellipse(dc, 10, 8, 55, 44); }},
        {"polyline", [](HDC dc) {
             POINT p[] = {{1, 1}, {30, 40}, {59, 2}, {20, 20}};
             Polyline(dc, p, 4);
         }},
        {"dashed line", [](HDC dc) {
             HPEN pen = CreatePen(PS_DASH, 1, RGB(10, 200, 30));
             // The test's own pen comes back before this one is deleted, since a pen must not be
             // deleted while a DC holds it.
             HGDIOBJ old = SelectObject(dc, pen);
             MoveToEx(dc, 0, 20, nullptr);
             LineTo(dc, 59, 25);
             SelectObject(dc, old);
             DeleteObject(pen);
         }},
        {"wide pen", [](HDC dc) {
             HPEN pen = CreatePen(PS_SOLID, 5, RGB(200, 10, 30));
             HGDIOBJ old = SelectObject(dc, pen);
             MoveToEx(dc, 5, 40, nullptr);
             LineTo(dc, 50, 10);
             SelectObject(dc, old);
             DeleteObject(pen);
         }},
        {"focus rectangle", [](HDC dc) {
             // DrawFocusRect works by XOR itself, so a second call with the same rectangle removes
             // the first whatever ROP2 is set.
             RECT r{6, 6, 40, 33};
             DrawFocusRect(dc, &r);
         }},
    };
    // Each of these modes is its own inverse: (d ^ p) ^ p, ~~d and ~(~(d ^ p) ^ p) all come back
    // to d. A mode such as R2_COPYPEN loses d and could not be undone.
    for (int rop2 : {R2_XORPEN, R2_NOT, R2_NOTXORPEN}) {
        for (const Feedback &f : shapes) {
            Surface s(60, 45);
            Busy(s);
            // A copy taken before drawing, against which both checks compare the whole bitmap.
            std::vector<uint32_t> before = s.Pixels();
            // Width 0 means a pen one pixel wide. Shapes that bring no pen or brush of their own
            // use these two.
            HPEN pen = CreatePen(PS_SOLID, 0, RGB(0x55, 0xAA, 0x33));
            HBRUSH brush = CreateSolidBrush(RGB(0x0F, 0xF0, 0x3C));
            SelectObject(s.dc(), pen);
            SelectObject(s.dc(), brush);
            SetROP2(s.dc(), rop2);
            f.draw(s.dc());
            // Without this check a shape that painted nothing would pass the undraw check below.
            EXPECT_TRUE(before != s.Pixels()) << f.name << " drew nothing with ROP2 " << rop2;
            f.draw(s.dc());
            EXPECT_TRUE(before == s.Pixels()) << f.name << " did not undraw with ROP2 " << rop2;
            // The stock objects push the test's pen and brush out of the DC, so that both can be
            // deleted.
            SelectObject(s.dc(), GetStockObject(BLACK_PEN));
            SelectObject(s.dc(), GetStockObject(WHITE_BRUSH));
            DeleteObject(pen);
            DeleteObject(brush);
        }
    }
}

TEST(RasterOp, BinaryOperationsMixPenAndDestination)
{
    // The function takes pen and destination, in that order, and gives the pixel expected after
    // drawing.
    struct Case { int rop2; std::function<uint32_t(uint32_t, uint32_t)> f; };
    // All sixteen modes, one for each possible truth table of two input bits.
    const std::vector<Case> cases = {
        {R2_BLACK, [](uint32_t, uint32_t) { return 0u; }},
        {R2_NOTMERGEPEN, [](uint32_t p, uint32_t d) { return ~(p | d); }},
        {R2_MASKNOTPEN, [](uint32_t p, uint32_t d) { return ~p & d; }},
        {R2_NOTCOPYPEN, [](uint32_t p, uint32_t) { return ~p; }},
        {R2_MASKPENNOT, [](uint32_t p, uint32_t d) { return p & ~d; }},
        {R2_NOT, [](uint32_t, uint32_t d) { return ~d; }},
        {R2_XORPEN, [](uint32_t p, uint32_t d) { return p ^ d; }},
        {R2_NOTMASKPEN, [](uint32_t p, uint32_t d) { return ~(p & d); }},
        {R2_MASKPEN, [](uint32_t p, uint32_t d) { return p & d; }},
        {R2_NOTXORPEN, [](uint32_t p, uint32_t d) { return ~(p ^ d); }},
        {R2_NOP, [](uint32_t, uint32_t d) { return d; }},
        {R2_MERGENOTPEN, [](uint32_t p, uint32_t d) { return ~p | d; }},
        {R2_COPYPEN, [](uint32_t p, uint32_t) { return p; }},
        {R2_MERGEPENNOT, [](uint32_t p, uint32_t d) { return p | ~d; }},
        {R2_MERGEPEN, [](uint32_t p, uint32_t d) { return p | d; }},
        {R2_WHITE, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; }},
    };
    // Three different channel values, so exchanged red and blue cannot go unnoticed.
    const COLORREF pen = RGB(0x5A, 0xC3, 0x0F);
    for (const Case &c : cases) {
        Surface s(8, 1);
        // One destination value per column. Several have top bits set, because the operation has
        // to work on all 32 bits and not just the colour.
        const uint32_t d[8] = {0, 0xFFFFFFFF, 0x12345678, 0xA5A5A5A5, 0x00FF00FF, 0x80000001, 0x7F7F7F7F, 0xDEADBEEF};
        for (int x = 0; x < 8; ++x) s.at(x, 0) = d[x];
        HPEN p = CreatePen(PS_SOLID, 0, pen);
        HGDIOBJ old = SelectObject(s.dc(), p);
        SetROP2(s.dc(), c.rop2);
        MoveToEx(s.dc(), 0, 0, nullptr);
        // LineTo leaves out its end point, so a line to x = 8 paints columns 0 to 7, the full
        // width.
        LineTo(s.dc(), 8, 0);
        SelectObject(s.dc(), old);
        DeleteObject(p);
        // The comparison covers the whole word: R2_NOT must turn 0x12345678 into 0xEDCBA987, top
        // byte included.
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(s.at(x, 0), c.f(Px(pen), d[x])) << "ROP2 " << c.rop2 << " at " << x;
    }
}

// One raster operation with the bit function it stands for. The arguments come as pattern, source,
// destination, and operands that play no part are left unnamed.
struct Rop3Case {
    const char *name;
    DWORD rop;
    std::function<uint32_t(uint32_t, uint32_t, uint32_t)> f;  // (P, S, D)
};

TEST(RasterOp, EveryNamedTernaryOperationIsBitExact)
{
    // The third byte of a code is its truth table, found by putting P = 0xF0, S = 0xCC and D =
    // 0xAA into the function. For PSDPxax, ((0xF0 ^ 0xAA) & 0xCC) ^ 0xF0 = 0x48 ^ 0xF0 = 0xB8,
    // which matches 0xB8074A. A new row can be checked the same way.
    const std::vector<Rop3Case> cases = {
        {"SRCCOPY", SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
        {"SRCPAINT", SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
        {"SRCAND", SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
        {"SRCINVERT", SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
        {"SRCERASE", SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
        {"NOTSRCERASE", NOTSRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }},
        {"MERGECOPY", MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
        {"MERGEPAINT", MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
        {"PATCOPY", PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; }},
        {"PATPAINT", PATPAINT, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
        {"PATINVERT", PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
        {"DSTINVERT", DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
        {"BLACKNESS", BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
        {"WHITENESS", WHITENESS, [](uint32_t, uint32_t, uint32_t) { return 0xFFFFFFFFu; }},
        {"DSna 0x220326", 0x220326, [](uint32_t, uint32_t s, uint32_t d) { return d & ~s; }},
        {"PDxn 0xA50065", 0xA50065, [](uint32_t p, uint32_t, uint32_t d) { return ~(p ^ d); }},
        {"DSxn 0x990066", 0x990066, [](uint32_t, uint32_t s, uint32_t d) { return ~(s ^ d); }},
        {"PSDPxax 0xB8074A", 0xB8074A, [](uint32_t p, uint32_t s, uint32_t d) { return ((p ^ d) & s) ^ p; }},
        {"DSPDxax 0xE20746", 0xE20746, [](uint32_t p, uint32_t s, uint32_t d) { return ((p ^ d) & s) ^ d; }},
    };
    // These serve as both source and destination values, giving 6 x 6 = 36 pairs for each
    // operation and pattern.
    const uint32_t values[] = {0x00000000, 0xFFFFFFFF, 0x12345678, 0xA5A5A5A5, 0x00FF00FF, 0x80000001};
    const COLORREF patterns[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0x2D, 0x1E, 0x0F), RGB(0xF0, 0x0F, 0x99)};
    const int n = (int)std::size(values);
    for (const Rop3Case &c : cases) {
        for (COLORREF pc : patterns) {
            // Fresh surfaces each time, since the blit overwrites the destination values.
            Surface src(n, n), dst(n, n);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    // Source values run along the columns and destination values down the rows, so
                    // a single blit meets every pair.
                    src.at(x, y) = values[x];
                    dst.at(x, y) = values[y];
                }
            HBRUSH brush = CreateSolidBrush(pc);
            // The pattern operand is the brush selected into the destination DC, not the source
            // DC.
            HGDIOBJ old = SelectObject(dst.dc(), brush);
            // A refused blit ends the test here, as the pixel comparison would then mean nothing.
            ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, n, n, src.dc(), 0, 0, c.rop)) << c.name;
            SelectObject(dst.dc(), old);
            DeleteObject(brush);
            // The expected value is computed from the table and not read back, because the old
            // destination pixel is gone by now.
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    ASSERT_EQ(dst.at(x, y), c.f(Px(pc), values[x], values[y]))
                        << c.name << " P=" << std::hex << Px(pc) << " S=" << values[x] << " D=" << values[y];
        }
    }
}

TEST(RasterOp, PatternBlitsNeedNoSourceAndRefuseOne)
{
    Surface s(4, 4, 0x00123456);
    // DSTINVERT reads only the destination, so it works without a source DC.
    EXPECT_TRUE(PatBlt(s.dc(), 0, 0, 4, 4, DSTINVERT));
    // The inverse is 0xFFEDCBA9: the top byte flips along with the colour.
    EXPECT_EQ(s.at(2, 2), ~0x00123456u);
    // SRCCOPY needs a source, which PatBlt has no way to supply, so the call must fail.
    EXPECT_FALSE(PatBlt(s.dc(), 0, 0, 4, 4, SRCCOPY));
}

TEST(RasterOp, MaskBltUsesForegroundWhereTheMaskIsSet)
{
    Surface src(4, 1, 0x00AABBCC), dst(4, 1, 0x00112233);
    // The leftmost pixel is the highest bit. Rows of such a bitmap are padded to 16 bits, so four
    // pixels still take two bytes.
    BYTE bits[2] = {0xA0, 0};  // 1 0 1 0
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, bits);
    // The first operation of the pair applies where the mask bit is 1 and the second where it is
    // 0: columns 0 and 2 are copied, 1 and 3 inverted.
    ASSERT_TRUE(MaskBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, DSTINVERT)));
    EXPECT_EQ(dst.at(0, 0), 0x00AABBCCu);
    EXPECT_EQ(dst.at(1, 0), ~0x00112233u);
    EXPECT_EQ(dst.at(2, 0), 0x00AABBCCu);
    EXPECT_EQ(dst.at(3, 0), ~0x00112233u);
    DeleteObject(mask);
}

TEST(RasterOp, MonochromeSourcesTakeTheDestinationsTextAndBackgroundColours)
{
    // The bits 0 1 0 1 put a clear bit in column 0 and a set bit in column 1, the two columns
    // checked below.
    BYTE bits[2] = {0x50, 0};  // 0 1 0 1
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, mono);
    Surface dst(4, 1);
    // Clear bits of a monochrome source take the text colour and set bits the background colour.
    // Both are read from the DC drawn to, not from the one holding the bitmap.
    SetTextColor(dst.dc(), RGB(255, 0, 0));
    SetBkColor(dst.dc(), RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 1, mem, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.at(0, 0), 0x00FF0000u);
    EXPECT_EQ(dst.at(1, 0), 0x000000FFu);

    // Colour into monochrome: the source's background colour becomes white.
    dst.at(0, 0) = Px(RGB(1, 2, 3));
    dst.at(1, 0) = Px(RGB(9, 9, 9));
    // In this direction the colour DC is the source, and its background colour decides: pixel 0
    // matches it and becomes white, pixel 1 does not and becomes black.
    SetBkColor(dst.dc(), RGB(1, 2, 3));
    ASSERT_TRUE(BitBlt(mem, 0, 0, 4, 1, dst.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 0, 0));
    // The bitmap leaves the DC before either is deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(mono);
}

TEST(RasterOp, StretchBltScalesAndMirrorsByNearestPixel)
{
    Surface src(2, 2), dst(4, 4);
    src.at(0, 0) = 1;
    src.at(1, 0) = 2;
    src.at(0, 1) = 3;
    src.at(1, 1) = 4;
    // This mode repeats or drops pixels without mixing them, so the small numbers 1 to 4 arrive
    // unchanged and tell which source pixel was taken.
    SetStretchBltMode(dst.dc(), COLORONCOLOR);
    // Each source pixel covers a 2 x 2 block: destination columns 0 and 1 come from source column
    // 0, columns 2 and 3 from column 1.
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(dst.at(0, 0), 1u);
    EXPECT_EQ(dst.at(1, 1), 1u);
    EXPECT_EQ(dst.at(3, 0), 2u);
    EXPECT_EQ(dst.at(0, 3), 3u);
    EXPECT_EQ(dst.at(3, 3), 4u);
    // A negative destination width mirrors.
    ASSERT_TRUE(StretchBlt(dst.dc(), 4, 0, -4, 4, src.dc(), 0, 0, 2, 2, SRCCOPY));
    // Starting at 4 with width -4 covers the same columns 0 to 3 in reverse, so source column 1
    // now lands on the left.
    EXPECT_EQ(dst.at(0, 0), 2u);
    EXPECT_EQ(dst.at(3, 0), 1u);
}

TEST(RasterOp, BlitsStayInsideTheClipRegion)
{
    Surface src(10, 10, 0x00000000), dst(10, 10, 0x00FFFFFF);
    HRGN r = CreateRectRgn(2, 3, 5, 7);
    SelectClipRgn(dst.dc(), r);
    // SelectClipRgn keeps a copy of the region, so the handle can go before the blit.
    DeleteObject(r);
    BitBlt(dst.dc(), 0, 0, 10, 10, src.dc(), 0, 0, SRCCOPY);
    // The right and bottom edges do not belong to the region, so exactly 3 x 4 = 12 pixels turn
    // black.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(dst.at(x, y), (x >= 2 && x < 5 && y >= 3 && y < 7) ? 0u : 0x00FFFFFFu) << x << "," << y;
}

TEST(RasterOp, AlphaBlendMixesByConstantAndPixelAlpha)
{
    Surface src(1, 1), dst(1, 1, 0x00000000);
    src.at(0, 0) = 0x00C86432;
    // A constant alpha of 128 with no per-pixel alpha: the zero top byte of the source pixel must
    // not make it transparent.
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 1, 1, half));
    // Red is 0xC8 = 200, and 200 * 128 / 255 is 100 over black. The tolerance of one leaves room
    // for rounding either way.
    EXPECT_NEAR((int)((dst.at(0, 0) >> 16) & 0xFF), 200 * 128 / 255, 1);
    // Premultiplied source with its own alpha over white.
    dst.Fill(0x00FFFFFF);
    src.at(0, 0) = 0x80400000;  // half-transparent red, premultiplied
    BLENDFUNCTION pixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 1, 1, pixel));
    // A premultiplied source is added as it is, and only the destination is scaled by 255 - 128 =
    // 127. Red becomes 64 + 127 = 191 and blue, absent from the source, 127.
    EXPECT_NEAR((int)((dst.at(0, 0) >> 16) & 0xFF), 0x40 + 255 * 127 / 255, 1);
    EXPECT_NEAR((int)(dst.at(0, 0) & 0xFF), 127, 1);
    // A source rectangle outside the source is refused.
    EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 2, 2, pixel));
}

}  // namespace
