// Where the composite fills of the effects' drawing context take their colours
// and opacities from: one value for every pixel, a bitmap drawn for the area,
// or nothing to draw. A fill or transparency becomes one of these: no
// transparency the constant 255, a flat one its level (nothing at level 0), a
// solid fill its colour, no fill nothing, and any other kind a bitmap its
// painter draws (8-bit levels for transparencies, 32-bit colours for fills).
#pragma once

#include "engine/bitmaps/BitmapAllocator.h"

#include <atltypes.h>

#include <functional>

namespace QuarnAV::Cmd::Video {

class CPixelSource
{
public:
    // Paints count values of row y from column x.
    using LevelPainter = std::function<void(int x, int y, int count, BYTE* out)>;
    using ColourPainter = std::function<void(int x, int y, int count, DWORD* out)>;

    // Nothing to draw.
    CPixelSource() = default;
    // The value's low byte first: blue, green, red for colours, the level alone
    // for opacities.
    static CPixelSource Constant(DWORD value);
    // Levels or colours drawn into a new bitmap of the size (top line first);
    // nothing to draw when the bitmap cannot be had.
    static CPixelSource DrawLevels(const CSize& size, const CBitmapAllocator& allocator, const LevelPainter& paint);
    static CPixelSource DrawColours(const CSize& size, const CBitmapAllocator& allocator, const ColourPainter& paint);

    bool IsNone() const { return m_none; }
    // The bytes of pixel (x, y) of the area; the constant for every pixel.
    const BYTE* At(LONG x, LONG y) const;
    LONG GetPixelStep() const { return m_pixelStep; }
    LONG GetRowStep() const { return m_rowStep; }
    DWORD GetValue() const { return m_value; }
    const CBitmap* GetBitmap() const { return m_bitmap; }
    // Pixels outside the drawn area read nothing: the area's size, or none for
    // a constant.
    bool Covers(LONG x, LONG y) const;
    // The columns [first, last) of row y it covers, within the columns asked.
    void CoveredColumns(LONG y, LONG& first, LONG& last) const;

private:
    const BYTE* m_pixels { nullptr };
    LONG m_pixelStep { 0 };
    LONG m_rowStep { 0 };
    bool m_none { true };
    DWORD m_value { 0 };
    CSize m_size { 0, 0 };
    CBitmapPtr m_bitmap;
};

} // namespace QuarnAV::Cmd::Video
