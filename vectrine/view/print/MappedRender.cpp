#include "view/print/MappedRender.h"

#include <QuarnGDI/BitmapRC.h>
#include <QuarnGDI/LtBitmap.h>
#include <QuarnGDI/RenderContextStack.h>

#include <wingdi.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kMappedUnitsPerInch = 72000;
// Larger bitmaps are not made.
constexpr double kMaxPixels = 64.0 * 1024 * 1024;

} // namespace

bool RenderMapped(QuarnGDI::CRenderContextStack& target, const CRect& area, int dpi,
                  const std::function<COLORREF(COLORREF)>& map,
                  const std::function<void(QuarnGDI::CRenderContextStack&)>& draw)
{
    if (dpi <= 0 || area.IsRectEmpty())
        return false;
    const int width = static_cast<int>(std::lround(static_cast<double>(area.Width()) * dpi / kMappedUnitsPerInch));
    const int height = static_cast<int>(std::lround(static_cast<double>(area.Height()) * dpi / kMappedUnitsPerInch));
    if (width <= 0 || height <= 0 || static_cast<double>(width) * height > kMaxPixels)
        return false;
    QuarnGDI::CBitmapRC bitmap;
    if (!bitmap.Create(width, height, &area))
        return false;
    bitmap.Clear(RGB(255, 255, 255));
    {
        QuarnGDI::CRenderContextStack stack(&bitmap);
        draw(stack);
    }
    std::vector<DWORD> pixels;
    bitmap.GetBitmap()->GetARGB(pixels);
    for (DWORD& pixel : pixels) {
        const COLORREF mapped = map(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
        pixel = 0xFF000000 | (GetRValue(mapped) << 16) | (GetGValue(mapped) << 8) | GetBValue(mapped);
    }
    QuarnGDI::CLtBitmap mappedBitmap;
    if (!mappedBitmap.SetARGB(width, height, pixels.data(), false))
        return false;
    target.DrawBitmap(mappedBitmap, area);
    return true;
}

COLORREF GreyOf(COLORREF colour)
{
    // Rec. 601 weights, in integers.
    const int level = (299 * GetRValue(colour) + 587 * GetGValue(colour) + 114 * GetBValue(colour) + 500) / 1000;
    return RGB(level, level, level);
}
