/*
 * Composites filled polygons onto a bitmap, one clip rectangle at a time. The public function
 * checks its input, finds the polygons' pixel bounds and cuts them against each clip rectangle and
 * the bitmap. PaintArea then builds maps of the tile's size for coverage and, where needed,
 * opacity and colour, and picks the blend call that fits them. The bitmap's own clip rectangle is
 * set to the tile during that call and put back afterwards.
 */
#include "model/draw/StylePolygon.h"

#include "model/fills/WinDEFill.h"
#include "model/draw/FillMap.h"
#include "model/draw/IntensityMap.h"
#include "model/draw/TransparencyMap.h"
#include "model/bitmaps/MemoryBitmap.h"
#include "model/transparency/WinDETrans.h"

#include <Q2DLtTranslate.h>
#include <Raster/StyleBlend.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// The box starts inside out so that the first point sets all four sides: (2,5) and (7,1) give 2,
// 1, 7, 5. The caller makes sure there are points, since with none the box would stay inside out.
CRect PolygonBounds(const POINT* points, int count)
{
    CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int i = 0; i < count; ++i) {
        box.left = std::min(box.left, points[i].x);
        box.top = std::min(box.top, points[i].y);
        box.right = std::max(box.right, points[i].x);
        box.bottom = std::max(box.bottom, points[i].y);
    }
    return box;
}

// One tile: the bitmap's clip rectangle is the area.
void PaintArea(CStyleRenderTarget& target, const CRect& area, const POINT* points, const int* counts,
               int polygonCount)
{
    Kernel::CBaseBitmap& bitmap = *target.bitmap;
    Q2DLtGeneral local(target.transform);
    // Moves the tile's corner to 0,0 after the transform: for an area at 100,40 the bitmap pixel
    // 103,42 becomes 3,2 in the maps.
    local += Q2DLtTranslate(-area.left, -area.top);
    IntensityMap coverage(area.Width(), area.Height(), target.level);
    if (!coverage.GetBitmap() || !coverage.Paint(points, counts, polygonCount, local))
        return;
    const WinDEFill& fill = *target.fill;
    const WinDETrans& trans = *target.transparency;
    Kernel::CBaseBitmap& intensity = *coverage.GetBitmap();
    if (target.flags & CStyleRenderTarget::SinglePassBlend) {
        TransparencyMap opacity(trans, area.Width(), area.Height(), local);
        FillMap colours(fill, area.Width(), area.Height(), local, bitmap.GetColourOrder());
        if (opacity.GetBitmap() && colours.GetBitmap())
            Raster::Blend32(bitmap, bitmap, *colours.GetBitmap(), *opacity.GetBitmap(), intensity, target.blendMode,
                            target.blendAmount);
        return;
    }
    const LONG transKind = trans.GetKind();
    const bool solid = fill.GetKind() == FillKind_Solid;
    std::unique_ptr<TransparencyMap> opacity;
    std::unique_ptr<FillMap> colours;
    // A transparency of kind none or solid has one level for the whole tile, so no opacity map is
    // made for it.
    if (transKind != TransKind_None && transKind != TransKind_Solid) {
        opacity = std::make_unique<TransparencyMap>(trans, area.Width(), area.Height(), local);
        if (!opacity->GetBitmap())
            return;
    }
    if (!solid) {
        colours = std::make_unique<FillMap>(fill, area.Width(), area.Height(), local, bitmap.GetColourOrder());
        if (!colours->GetBitmap())
            return;
        // A mesh fill's colours are combined with the coverage before the blends below, which
        // receive the coverage as well.
        if (fill.IsMeshFill())
            Raster::Combine32BitAlphaWith8BitBitmap(*colours->GetBitmap(), intensity);
    }
    const COLORREF colour = fill.GetShadedSolidColour();
    // Clamped before narrowing: a level of 300 becomes 255, where a bare cast would wrap it to 44.
    const BYTE level = BYTE(std::clamp(trans.GetLevel(), 0, 255));
    if (transKind == TransKind_Solid) {
        if (solid)
            Raster::BlendSFFT(bitmap, bitmap, colour, level, intensity);
        else
            Raster::BlendFT(bitmap, bitmap, *colours->GetBitmap(), level, intensity);
    } else if (opacity) {
        if (solid)
            Raster::BlendSF(bitmap, bitmap, colour, *opacity->GetBitmap(), intensity);
        else
            Raster::Blend(bitmap, bitmap, *colours->GetBitmap(), *opacity->GetBitmap(), intensity);
    } else if (solid) {
        Raster::BlendSFNT(bitmap, bitmap, colour, intensity);
    } else {
        Raster::BlendNT(bitmap, bitmap, *colours->GetBitmap(), intensity);
    }
}

} // namespace

void RenderStylePolygon(CStyleRenderTarget& target, const POINT* points, const int* counts, int polygonCount)
{
    // A fill of kind none paints nothing (its map would hold no colours).
    if (!target.bitmap || !target.fill || !target.transparency || !points || !counts || polygonCount <= 0 ||
        target.fill->GetKind() == FillKind_None)
        return;
    // Summed in 64 bits so that large counts cannot overflow before the check against INT_MAX. A
    // zero count is accepted, a negative one refuses the whole call.
    long long total = 0;
    for (int i = 0; i < polygonCount; ++i) {
        if (counts[i] < 0)
            return;
        total += counts[i];
    }
    if (total < 2 || total > INT_MAX)
        return;
    CRect box = PolygonBounds(points, int(total));
    target.transform.ApplyToMaxRect(box);
    // A mirroring transform can swap the sides, and IntersectRect needs them in order.
    box.NormalizeRect();
    const CRect extent(0, 0, target.bitmap->Width(), std::abs(target.bitmap->Height()));
    for (INT_PTR i = 0; i < target.clipRects.GetSize(); ++i) {
        CRect area;
        if (!area.IntersectRect(box, target.clipRects[i]) || !area.IntersectRect(area, extent))
            continue;
        const CRect old = target.bitmap->SetClipRect(area);
        PaintArea(target, area, points, counts, polygonCount);
        target.bitmap->SetClipRect(old);
        if (target.flags & CStyleRenderTarget::SinglePassBlend)
            return;
    }
}

void RenderStylePolygon(CStyleRenderTarget& target, const CArray<CPoint, CPoint&>& points)
{
    // The size is checked while still an INT_PTR, before it is narrowed to the int that serves as
    // a one-element counts array.
    if (points.GetSize() < 2 || points.GetSize() > INT_MAX)
        return;
    const int count = int(points.GetSize());
    RenderStylePolygon(target, points.GetData(), &count, 1);
}
