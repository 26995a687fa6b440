/*
 * Computes gradient bars as blocks of 32-bit pixels and copies them to the context with one
 * stretch call. Each painter first cuts the bar down to the update rectangle, then samples the
 * gradient once per visible column or row. Offsets are counted from the bar's own edge, not from
 * the visible part, so a partial repaint joins up with what is already on screen. Plain horizontal
 * bars need just one row of pixels and vertical ones one column; Blit stretches these over the
 * visible rectangle.
 */
#include "studio/editors/GradientPainters.h"

#include <QuarnGDI/fills/GradientFill.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A colour value (red in the low byte) as a 32-bit pixel (blue in the low byte).
uint32_t Pixel(COLORREF rgb)
{
    // Red and blue change places: RGB(255, 0, 0) is 0x0000FF as a COLORREF and becomes 0xFF0000 as
    // a pixel.
    return (uint32_t(GetRValue(rgb)) << 16) | (uint32_t(GetGValue(rgb)) << 8) | GetBValue(rgb);
}

uint32_t Grey(int v)
{
    return (uint32_t(v) << 16) | (uint32_t(v) << 8) | uint32_t(v);
}

// Copies a block of pixels (rows top down) to the context, stretched to dest.
void Blit(CDC& dc, const std::vector<uint32_t>& pixels, int w, int h, const CRect& dest)
{
    BITMAPINFO bmi {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height marks the rows as top down; with a positive one the block would come out
    // upside down. At 32 bits a pixel the rows need no padding, so the vector can be handed over
    // as it is.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    ::StretchDIBits(dc.GetSafeHdc(), dest.left, dest.top, dest.Width(), dest.Height(), 0, 0, w, h, pixels.data(),
                    &bmi, DIB_RGB_COLORS, SRCCOPY);
}

CRect Visible(const GradientPaint& paint)
{
    CRect visible;
    if (!visible.IntersectRect(&paint.bar, &paint.update))
        return CRect();
    return visible;
}

// The gradient's position at column (or row) c of a bar n pixels long.
double Along(const GradientPaint& paint, int c, int n)
{
    // Column c runs from 0 to n - 1, so a bar of 100 pixels over 0..1 samples 0 to 0.99. Callers
    // return early on an empty visible part, which keeps n above zero.
    return paint.from + c * (paint.to - paint.from) / n;
}

// v darkened by the opacity m (0..255), rounded: v * (255 - m) / 255.
int UnderBlack(int v, int m)
{
    // Divides by 255 with shifts alone. For v = 192 and m = 128, t is 24384, and (95 + 24384 +
    // 128) >> 8 gives 96, the rounded value of 95.6.
    const int t = v * (255 - m);
    return ((t >> 8) + t + 128) >> 8;
}

template <class Sample>
void PaintVertical(CDC& dc, const GradientPaint& paint, bool striped, Sample sample)
{
    const CRect visible = Visible(paint);
    if (visible.IsRectEmpty())
        return;
    const uint32_t face = Pixel(::GetSysColor(COLOR_BTNFACE));
    std::vector<uint32_t> column(static_cast<size_t>(visible.Height()));
    for (int y = visible.top; y < visible.bottom; ++y) {
        // In striped mode rows 0 and 1 of every five take the button face and rows 2 to 4 the
        // gradient. The position is turned round with 1.0 - Along, so over 0..1 the top row
        // samples 1.0.
        const int r = y - paint.bar.top;
        column[size_t(y - visible.top)] =
            striped && r % 5 < 2 ? face : sample(1.0 - Along(paint, r, paint.bar.Height()));
    }
    Blit(dc, column, 1, visible.Height(), visible);
}

} // namespace

void PaintGradientHorizontal(CDC& dc, const GradientPaint& paint)
{
    const CRect visible = Visible(paint);
    if (visible.IsRectEmpty())
        return;
    std::vector<uint32_t> row(static_cast<size_t>(visible.Width()));
    for (int x = visible.left; x < visible.right; ++x)
        row[size_t(x - visible.left)] =
            Pixel(paint.gradient.GetRGBValue(Along(paint, x - paint.bar.left, paint.bar.Width())));
    Blit(dc, row, visible.Width(), 1, visible);
}

void PaintTransparencyHorizontal(CDC& dc, const GradientPaint& paint, int checker)
{
    const CRect visible = Visible(paint);
    if (visible.IsRectEmpty())
        return;
    // At least 1, since a checker size of 0 would make the remainders below divide by zero.
    const int s = std::max(checker, 1);
    const int w = visible.Width();
    // The level varies only along x, so two rows are enough for the whole block: one starting with
    // a white square, one with a grey square.
    std::vector<uint32_t> rowA(static_cast<size_t>(w)), rowB(static_cast<size_t>(w));
    for (int x = visible.left; x < visible.right; ++x) {
        const int c = x - paint.bar.left;
        const int m = paint.gradient.GetAlphaValue(Along(paint, c, paint.bar.Width()));
        const bool white = c % (2 * s) < s;
        rowA[size_t(x - visible.left)] = Grey(UnderBlack(white ? 255 : 192, m));
        rowB[size_t(x - visible.left)] = Grey(UnderBlack(white ? 192 : 255, m));
    }
    std::vector<uint32_t> block;
    block.reserve(size_t(w) * visible.Height());
    for (int y = visible.top; y < visible.bottom; ++y) {
        // With squares of 8 pixels, bar rows 0 to 7 use rowA, rows 8 to 15 use rowB, and row 16
        // starts over.
        const std::vector<uint32_t>& row = (y - paint.bar.top) % (2 * s) < s ? rowA : rowB;
        block.insert(block.end(), row.begin(), row.end());
    }
    Blit(dc, block, w, visible.Height(), visible);
}

void PaintGradientVertical(CDC& dc, const GradientPaint& paint, bool striped)
{
    PaintVertical(dc, paint, striped, [&](double at) { return Pixel(paint.gradient.GetRGBValue(at)); });
}

void PaintTransparencyVertical(CDC& dc, const GradientPaint& paint, bool striped)
{
    // Level 0 gives white and level 255 black.
    PaintVertical(dc, paint, striped, [&](double at) { return Grey(255 - paint.gradient.GetAlphaValue(at)); });
}
