/*
 * Reads a printer device context's sheet size, printable area and colour count, and returns them
 * as one object measured in the caller's units per inch. Nothing is kept between calls. A null
 * context, a unit count of zero or less, or a device that reports no resolution or sheet size
 * gives back the default object.
 */
#include "QuarnUiGdi/PrinterPaper.h"

#include <wingdi.h>

#include <cmath>

namespace QuarnUiGdi {

CPrinterPaper CPrinterPaper::FromDC(HDC hdc, int unitsPerInch)
{
    CPrinterPaper result;
    if (!hdc || unitsPerInch <= 0)
        return result;
    const int dpiX = ::GetDeviceCaps(hdc, LOGPIXELSX), dpiY = ::GetDeviceCaps(hdc, LOGPIXELSY);
    const int width = ::GetDeviceCaps(hdc, PHYSICALWIDTH), height = ::GetDeviceCaps(hdc, PHYSICALHEIGHT);
    if (dpiX <= 0 || dpiY <= 0 || width <= 0 || height <= 0)
        return result;
    // Device pixels to document units, in 64 bits: a large sheet at a fine
    // resolution overflows 32.
    auto unitsX = [&](int px) { return static_cast<LONG>(std::llround(static_cast<double>(px) * unitsPerInch / dpiX)); };
    auto unitsY = [&](int px) { return static_cast<LONG>(std::llround(static_cast<double>(px) * unitsPerInch / dpiY)); };
    result.paper = CSize(unitsX(width), unitsY(height));
    const int offX = ::GetDeviceCaps(hdc, PHYSICALOFFSETX), offY = ::GetDeviceCaps(hdc, PHYSICALOFFSETY);
    const int horz = ::GetDeviceCaps(hdc, HORZRES), vert = ::GetDeviceCaps(hdc, VERTRES);
    // Offset and extent are added in pixels before rounding, so the far edge is rounded once. At
    // 600 dpi and 1000 units an inch, offset 100 plus 4800 pixels ends at 8167.
    result.printable.SetRect(unitsX(offX), unitsY(offY), unitsX(offX + horz), unitsY(offY + vert));
    result.printable.IntersectRect(result.printable, CRect(CPoint(0, 0), result.paper));
    result.monochrome = ::GetDeviceCaps(hdc, NUMCOLORS) == 2;
    return result;
}

} // namespace QuarnUiGdi
