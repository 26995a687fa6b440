/*
 * Multiplies a block of coverage by the clip mask in place, clearing whatever lies outside the
 * mask's rectangle.
 */
#include "ClipMask.h"
#include "GDIInternal.h"

namespace QuarnGDI {

void CClipMask::Apply(BYTE *first, std::ptrdiff_t stride, const CRect &area) const
{
    CRect inside;
    // With no overlap the empty rectangle fails every row's test below, so the whole area is
    // cleared.
    if (!inside.IntersectRect(&area, &m_rect)) inside.SetRectEmpty();
    for (int y = area.top; y < area.bottom; ++y) {
        // Shifted left by area.left so that the row is indexed by device x, as Row(y) is.
        BYTE *row = first + (y - area.top) * stride - area.left;
        if (y < inside.top || y >= inside.bottom) {
            std::memset(row + area.left, 0, size_t(area.Width()));
            continue;
        }
        // Outside the mask nothing shows; inside, coverage times coverage.
        if (inside.left > area.left) std::memset(row + area.left, 0, size_t(inside.left - area.left));
        if (area.right > inside.right) std::memset(row + inside.right, 0, size_t(area.right - inside.right));
        const BYTE *m = Row(y);
        for (int x = inside.left; x < inside.right; ++x) {
            const unsigned c = row[x];
            if (c) row[x] = BYTE(m[x] == 255 ? c : Detail::Mul255(c, m[x]));
        }
    }
}

}  // namespace QuarnGDI
