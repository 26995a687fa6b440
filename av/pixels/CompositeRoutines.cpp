#include "pixels/CompositeRoutines.h"

#include "pixels/FillRoutines.h"
#include "pixels/RowRoutines.h"

#include <algorithm>
#include <cmath>

namespace QuarnAV::Cmd::Video {

namespace {

BYTE RoundByte(double v)
{
    return BYTE(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
}

} // namespace

void ColourPlusAlpha(Kernel::CBaseBitmap& dst, const CPixelSource& colour, const CPixelSource& alpha)
{
    if (colour.IsNone() || alpha.IsNone() || dst.GetBitsPerPixel() != 32 || !dst.GetBits())
        return;
    for (LONG y = 0; y < std::abs(dst.Height()); ++y) {
        BYTE* d = dst.GetBits(CPoint(0, y));
        for (LONG x = 0; x < dst.Width(); ++x, d += 4) {
            if (!colour.Covers(x, y) || !alpha.Covers(x, y))
                continue;
            const BYTE* c = colour.At(x, y);
            d[0] = c[0];
            d[1] = c[1];
            d[2] = c[2];
            d[3] = *alpha.At(x, y);
        }
    }
}

void CompositeFill(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& background, const Kernel::CBaseBitmap& mask,
                   const CRect& rect, const CPoint& maskOrigin, const CPixelSource& colour, const CPixelSource& alpha,
                   bool keepAlpha)
{
    if (colour.IsNone() || alpha.IsNone() || dst.GetBitsPerPixel() != 32 || background.GetBitsPerPixel() != 32
        || mask.GetBitsPerPixel() != 8 || !dst.GetBits() || !background.GetBits() || !mask.GetBits())
        return;
    const CRect area = ClipToBitmap(dst, ClipToBitmap(background, rect));
    const CRect maskArea(0, 0, mask.Width(), std::abs(mask.Height()));
    for (LONG y = area.top; y < area.bottom; ++y) {
        for (LONG x = area.left; x < area.right; ++x) {
            const LONG sx = x - rect.left, sy = y - rect.top;
            const CPoint m(maskOrigin.x + sx, maskOrigin.y + sy);
            if (!maskArea.PtInRect(m) || !colour.Covers(sx, sy) || !alpha.Covers(sx, sy))
                continue;
            const int c = *mask.GetBits(m);
            const int h = *alpha.At(sx, sy);
            const int l = ((c * h) / 256 + c * h + 128) >> 8;
            if (l == 0)
                continue;
            const BYTE* s = colour.At(sx, sy);
            const BYTE* b = background.GetBits(CPoint(x, y));
            BYTE* d = dst.GetBits(CPoint(x, y));
            const int backAlpha = b[3];
            if (l == 255 || backAlpha == 0) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = BYTE(keepAlpha ? backAlpha : l);
                continue;
            }
            if (backAlpha == 255) {
                for (int k = 0; k < 3; ++k)
                    d[k] = BYTE(Div255(b[k] * (255 - l) + s[k] * l));
                d[3] = 255;
                continue;
            }
            const double o = backAlpha / 255.0, weight = l / 255.0;
            const double a = keepAlpha ? o : o + weight * (1.0 - o);
            double mixed[3];
            for (int k = 0; k < 3; ++k) {
                const double back = keepAlpha ? b[k] : b[k] * o;
                mixed[k] = weight * s[k] + (1.0 - weight) * back;
                if (!keepAlpha && a > 0.00196)
                    mixed[k] /= a;
            }
            for (int k = 0; k < 3; ++k)
                d[k] = RoundByte(mixed[k]);
            d[3] = keepAlpha ? BYTE(backAlpha) : RoundByte(a * 255.0);
        }
    }
}

} // namespace QuarnAV::Cmd::Video
