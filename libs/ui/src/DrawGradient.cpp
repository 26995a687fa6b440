/*
 * Fills a rectangle with a two-colour gradient through GradientFill; an empty rectangle is left
 * alone.
 */
#include "QUI/DrawGradient.h"

namespace QUIUtil {

void DrawGradient(CDC& dc, const CRect& rect, COLORREF first, COLORREF second, bool vertical)
{
    if (rect.IsRectEmpty())
        return;
    const auto vertex = [](LONG x, LONG y, COLORREF colour) {
        TRIVERTEX v {};
        v.x = x;
        v.y = y;
        // TRIVERTEX channels have 16 bits, so the byte goes into the upper half: 255 becomes
        // 0xFF00.
        v.Red = static_cast<USHORT>(GetRValue(colour) << 8);
        v.Green = static_cast<USHORT>(GetGValue(colour) << 8);
        v.Blue = static_cast<USHORT>(GetBValue(colour) << 8);
        return v;
    };
    TRIVERTEX vertices[2] = { vertex(rect.left, rect.top, first), vertex(rect.right, rect.bottom, second) };
    GRADIENT_RECT mesh { 0, 1 };
    dc.GradientFill(vertices, 2, &mesh, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

} // namespace QUIUtil
