/*
 * Blends a picture over the window colour into a temporary opaque 32-bit buffer, then stretches
 * that buffer into the rectangle. Nothing is drawn for a depth other than 24 or 32 bits, a picture
 * without bits or an empty rectangle.
 */
#include "studio/panes/PaneBitmapDrawing.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <vector>

void DrawPaneBitmap(CDC& dc, const QuarnGDI::CLtBitmap& picture, const CRect& rect, bool useAlpha)
{
    const int bytes = picture.GetBitsPerPixel() / 8;
    if ((bytes != 3 && bytes != 4) || picture.GetBits() == nullptr || rect.IsRectEmpty())
        return;
    const int width = picture.Width();
    const int height = picture.Height();
    const COLORREF back = ::GetSysColor(COLOR_WINDOW);
    const BYTE backBGR[3] = { GetBValue(back), GetGValue(back), GetRValue(back) };
    const bool alpha = bytes == 4 && useAlpha;
    std::vector<BYTE> pixels(size_t(width) * height * 4);
    const int stride = width * bytes + picture.GetScanlinePadding();
    for (int y = 0; y < height; ++y) {
        const BYTE* source = picture.GetBits() + size_t(y) * stride;
        BYTE* target = pixels.data() + size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, source += bytes, target += 4) {
            const int a = alpha ? source[3] : 255;
            // Adding 127 rounds the division to the nearest value: 200 over a window value of 255
            // at alpha 128 gives 58112 / 255, stored as 227.
            for (int c = 0; c < 3; ++c)
                target[c] = static_cast<BYTE>((source[c] * a + backBGR[c] * (255 - a) + 127) / 255);
            target[3] = 255;
        }
    }
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height declares the rows top down, the order the loop wrote them in; a positive
    // one would show the picture upside down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc.SetStretchBltMode(HALFTONE);
    ::StretchDIBits(dc.GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, width, height,
                    pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}
