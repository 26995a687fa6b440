/*
 * Fills a swatch in one of three ways, chosen by the style's dynamic type: a wedge, one bar, or
 * dashes stepped from left to right. The wedge is settled first; the other kinds share one
 * vertically centred band. Lengths are turned into device pixels before anything is drawn with
 * them.
 */
#include "model/tables/oldstyles/LinePreview.h"

#include "model/tables/oldstyles/OldPenLines.h"

#include <algorithm>

void DrawOldLinePreview(CDC& cdc, const CLsBase& style, const CRect& rect, int flags)
{
    const bool sized = (flags & 2) != 0;
    // The width is in 1/1440 inch: 30 at 96 dots per inch gives 2 pixels.
    const int lineThickness = ::MulDiv(style.GetWidth(), cdc.GetDeviceCaps(LOGPIXELSY), 1440);
    if (dynamic_cast<const CLsCallig*>(&style) != nullptr) {
        const int t = sized ? lineThickness : rect.Height();
        const POINT wedge[3] = { { rect.left, rect.top + (rect.Height() - t) / 2 }, { rect.right, rect.top }, { rect.right, rect.bottom } };
        cdc.Polygon(wedge, 3);
        return;
    }
    // A style that is neither solid nor dotted draws nothing.
    if (!style.IsSolid() && dynamic_cast<const CLsDotted*>(&style) == nullptr)
        return;
    const int t = sized ? lineThickness : 3;
    CRect band(rect.left, rect.top + (rect.Height() - t) / 2, rect.right, 0);
    band.bottom = band.top + t;
    const auto* dotted = dynamic_cast<const CLsDotted*>(&style);
    if (dotted == nullptr) {
        if (flags & 4) {
            CBrush brush(style.GetColour().GetRGB());
            cdc.FillRect(&band, &brush);
        } else {
            cdc.FillRect(&band, cdc.GetCurrentBrush());
        }
        return;
    }
    // Pattern values are 1/1440 inch here. A pattern that would not move
    // along the swatch shows the bar plain.
    const CArrayLong& pattern = dotted->GetPattern();
    const int ppi = cdc.GetDeviceCaps(LOGPIXELSX);
    int cycle = 0;
    bool moves = pattern.GetSize() > 0;
    for (int k = 0; k < pattern.GetSize(); k += 2) {
        const int dash = ::MulDiv(pattern[k], ppi, 1440);
        const int gap = k + 1 < pattern.GetSize() ? ::MulDiv(pattern[k + 1], ppi, 1440) : 0;
        moves = moves && pattern[k] > 0 && (k + 1 >= pattern.GetSize() || pattern[k + 1] >= 0) && dash >= 0;
        cycle += std::max(dash, 0) + std::max(gap, 0);
    }
    // Lengths that all round to 0 pixels leave the cycle at 0, as dashes and gaps of 7 do at 96
    // per inch, and the loop below would then never end.
    if (!moves || cycle <= 0) {
        cdc.FillRect(&band, cdc.GetCurrentBrush());
        return;
    }
    for (int x = band.left; x < band.right;) {
        for (int k = 0; k < pattern.GetSize() && x < band.right; k += 2) {
            const int dash = ::MulDiv(pattern[k], ppi, 1440);
            const int gap = k + 1 < pattern.GetSize() ? ::MulDiv(pattern[k + 1], ppi, 1440) : 0;
            // With a pattern of 60 and 30 at 96 per inch, each pass fills 4 pixels and skips 2. A
            // dash is cut at the right edge, and one that rounds to 0 is not drawn.
            CRect piece(x, band.top, std::min(x + dash, int(band.right)), band.bottom);
            if (!piece.IsRectEmpty())
                cdc.FillRect(&piece, cdc.GetCurrentBrush());
            x += dash + gap;
        }
    }
}
