// A block of pixels computed by a control (wheels, ramps), drawn in one call.
#pragma once

#include <afxwin.h>

#include <vector>

namespace QuarnUiGdi {

class CPixelBlock
{
public:
    CPixelBlock(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height, 0) {}
    // An RGB value (red in the low byte).
    void Set(int x, int y, COLORREF colour)
    {
        m_pixels[size_t(y) * m_width + x] = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    }
    void Draw(CDC& dc, int x, int y) const
    {
        if (m_width <= 0 || m_height <= 0)
            return;
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = m_width;
        info.bmiHeader.biHeight = -m_height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        ::SetDIBitsToDevice(dc.GetSafeHdc(), x, y, m_width, m_height, 0, 0, 0, m_height, m_pixels.data(), &info,
                            DIB_RGB_COLORS);
    }

private:
    int m_width;
    int m_height;
    std::vector<DWORD> m_pixels;
};

// A horizontal ramp of colours: colourAt(t) for t from 0 at the left to 1 at the right.
template <class Fn> void DrawRamp(CDC& dc, const CRect& rect, Fn colourAt)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    CPixelBlock block(rect.Width(), rect.Height());
    for (int x = 0; x < rect.Width(); ++x) {
        const COLORREF c = colourAt(rect.Width() > 1 ? double(x) / (rect.Width() - 1) : 0.0);
        for (int y = 0; y < rect.Height(); ++y)
            block.Set(x, y, c);
    }
    block.Draw(dc, rect.left, rect.top);
}

// A small triangle under a ramp at x, pointing up at it.
inline void DrawMarker(CDC& dc, int x, int y)
{
    const POINT points[3] = { { x, y }, { x - 4, y + 5 }, { x + 4, y + 5 } };
    CBrush black(RGB(0, 0, 0));
    CBrush* pOld = dc.SelectObject(&black);
    dc.Polygon(points, 3);
    dc.SelectObject(pOld);
}

} // namespace QuarnUiGdi
