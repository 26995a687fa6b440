/*
 * Fills a four-cornered area of an 8, 24 or 32-bit bitmap with channels interpolated between its
 * vertices. PolyScan walks the pixel centres inside both the vertices' bounds and the clip, asks
 * the quad for each centre's parameters, and weights the four vertices by them. ToByte then turns
 * each value into a byte as the options say.
 */
#include <Raster/ScanQuad.h>

#include <Q2DDblQuad.h>

#include <algorithm>
#include <cmath>

// Compares only the bounding box with the clip rectangle, edges that merely touch included, so
// true does not promise that a pixel will be drawn. One vertex that is not finite makes the whole
// polygon invisible.
bool CPolyScan_Polygon::IsVisible() const
{
    if (!m_bitmap || m_count < 1)
        return false;
    double left = m_vertices[0].x, right = left, top = m_vertices[0].y, bottom = top;
    for (int i = 0; i < m_count && i < MaxVertices; ++i) {
        const double x = m_vertices[i].x, y = m_vertices[i].y;
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    const CRect clip = m_bitmap->GetClipRect();
    return right >= clip.left && left <= clip.right && bottom >= clip.top && top <= clip.bottom;
}

namespace {

// Rounding comes before clamping. Without Clamp the value wraps modulo 256: 300 gives 44 and -10
// gives 246. A value still not finite after clamping gives 0.
BYTE ToByte(double value, DWORD options)
{
    if (options & CScanQuad::Round)
        value = std::floor(value + 0.5);
    if (options & CScanQuad::Clamp)
        value = std::clamp(value, 0.0, 255.0);
    if (!std::isfinite(value))
        return 0;
    return static_cast<BYTE>(static_cast<long long>(std::fmod(value, 256.0) + 256) & 0xFF);
}

} // namespace

void CScanQuad::PolyScan()
{
    Kernel::CBaseBitmap* bitmap = m_bitmap;
    if (!bitmap || m_count < 4 || !bitmap->GetBits() || !IsVisible())
        return;
    const int depth = bitmap->GetBitsPerPixel();
    if (depth != 8 && depth != 24 && depth != 32)
        return;
    const CRect clip = bitmap->GetClipRect() & CRect(0, 0, bitmap->Width(), bitmap->Height());
    if (clip.IsRectEmpty())
        return;

    Q2DDblQuad quad;
    double left = m_vertices[0].x, right = left, top = m_vertices[0].y, bottom = top;
    for (int i = 0; i < 4; ++i) {
        quad.SetVertex(i, Q2DDblPoint(m_vertices[i].x, m_vertices[i].y));
        left = std::min(left, m_vertices[i].x), right = std::max(right, m_vertices[i].x);
        top = std::min(top, m_vertices[i].y), bottom = std::max(bottom, m_vertices[i].y);
    }
    // Pixels whose centres lie within the bounds.
    const int x0 = std::max<int>(clip.left, int(std::ceil(left - 0.5)));
    // Bounds from 2.5 to 5.5 take pixels 2 to 5, whose centres lie on or between them; a left
    // bound of 2.6 would start at pixel 3.
    const int x1 = std::min<int>(clip.right - 1, int(std::floor(right - 0.5)));
    const int y0 = std::max<int>(clip.top, int(std::ceil(top - 0.5)));
    const int y1 = std::min<int>(clip.bottom - 1, int(std::floor(bottom - 0.5)));
    if (x0 > x1 || y0 > y1)
        return;

    const bool bgr = bitmap->GetColourOrder() == Kernel::ColourOrder_BGR;
    const int bytes = depth / 8;
    const DWORD options = m_options;
    for (int y = y0; y <= y1; ++y) {
        BYTE* pixel = bitmap->GetBits(CPoint(x0, y));
        for (int x = x0; x <= x1; ++x, pixel += bytes) {
            double s[2], t[2];
            // A result of 0 leaves the pixel as it was; otherwise the first pair of parameters is
            // used.
            if (quad.GetParams(Q2DDblPoint(x + 0.5, y + 0.5), s, t) == 0)
                continue;
            // Vertices 0 to 3 sit at (s, t) = (0, 0), (1, 0), (1, 1) and (0, 1), so they must go
            // round the outline in order. The weights sum to 1: s = 0.5, t = 0.25 gives 0.375,
            // 0.375, 0.125, 0.125.
            const double w0 = (1 - s[0]) * (1 - t[0]), w1 = s[0] * (1 - t[0]), w2 = s[0] * t[0], w3 = (1 - s[0]) * t[0];
            double value[4];
            for (int c = 0; c < 4; ++c)
                value[c] = w0 * m_vertices[0].channel[c] + w1 * m_vertices[1].channel[c] +
                           w2 * m_vertices[2].channel[c] + w3 * m_vertices[3].channel[c];
            // An 8-bit bitmap takes channel 0 and ignores the rest.
            if (depth == 8) {
                if (options & WriteChannel0)
                    pixel[0] = ToByte(value[0], options);
                continue;
            }
            BYTE* red = pixel + (bgr ? 2 : 0);
            BYTE* blue = pixel + (bgr ? 0 : 2);
            if (options & WriteChannel0)
                *red = ToByte(value[0], options);
            if (options & WriteChannel1)
                pixel[1] = ToByte(value[1], options);
            if (options & WriteChannel2)
                *blue = ToByte(value[2], options);
            // The fourth byte is written even when channel 3 is not asked for, and is then opaque.
            if (depth == 32)
                pixel[3] = (options & WriteChannel3) ? ToByte(value[3], options) : 255;
        }
    }
}
