// CClipMask: the coverage of the clip areas pushed on a render-context
// stack, in device pixels of the context they were pushed over: 0 outside,
// 255 inside, partial along anti-aliased edges. Each pushed area's mask is
// already multiplied by the one beneath it, so drawing consults one mask.
#pragma once
#include <atltypes.h>
#include <windef.h>
#include <cstddef>
#include <vector>

namespace QuarnGDI {

class CClipMask {
public:
    // The device pixels the mask covers; nothing outside them shows.
    const CRect &GetRect() const { return m_rect; }
    // Coverage of pixel x of row y, for x and y inside the rectangle.
    const BYTE *Row(int y) const { return m_cover.data() + std::ptrdiff_t(y - m_rect.top) * m_rect.Width() - m_rect.left; }
    BYTE *Row(int y) { return m_cover.data() + std::ptrdiff_t(y - m_rect.top) * m_rect.Width() - m_rect.left; }
    BYTE At(int x, int y) const { return m_rect.PtInRect(CPoint(x, y)) ? Row(y)[x] : 0; }

    // Makes room for a rectangle (keeping the buffer of earlier uses).
    void Reset(const CRect &rect)
    {
        m_rect = rect;
        m_cover.resize(size_t(rect.Width()) * size_t(rect.Height()));
    }
    BYTE *Data() { return m_cover.data(); }

    // Multiplies coverage rows (row y of area at first + (y - area.top) *
    // stride, pixel x at + (x - area.left)) by the mask.
    void Apply(BYTE *first, std::ptrdiff_t stride, const CRect &area) const;

private:
    CRect m_rect;
    std::vector<BYTE> m_cover;
};

}  // namespace QuarnGDI
