/*
 * Paints a transparency as one opacity byte a pixel for a single tile. The constructor allocates
 * the bitmap and Paint fills it according to the transparency's kind. Constant kinds are filled
 * directly, and a blend calls Paint again for both its parts, so blends can nest. The other kinds
 * first gather their stops and map their control points into tile pixels, then go to the level
 * painters.
 */
#include "model/draw/TransparencyMap.h"

#include "model/bitmaps/MemoryBitmap.h"
#include "model/draw/LevelPainters.h"
#include "model/transparency/WinDETransBitmap.h"
#include "model/transparency/WinDETransBlend.h"
#include "model/transparency/WinDETransFractal.h"
#include "model/transparency/WinDETransGradient.h"

#include <Q2DLtBase.h>
#include <Raster/BlendNTWithGrab.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The point is taken by value, so the transparency's own point stays in object units.
CPoint Mapped(const Q2DLtBase& transform, CPoint point)
{
    transform.ApplyTo(point);
    return point;
}

// A failed Create gives null as well, so callers need to test just the pointer.
std::unique_ptr<CMemoryBitmap> NewLevels(LONG width, LONG height)
{
    auto bitmap = std::make_unique<CMemoryBitmap>();
    if (!bitmap->Create(width, height, 8, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, false, 0))
        return nullptr;
    return bitmap;
}

// With a part missing or a scratch bitmap not made, the target keeps the levels it came with.
void PaintBlend(Kernel::CBaseBitmap& bitmap, const WinDETransBlend& blend, const Q2DLtBase& transform)
{
    if (!blend.GetFirst() || !blend.GetSecond())
        return;
    auto first = NewLevels(bitmap.Width(), bitmap.Height());
    auto second = NewLevels(bitmap.Width(), bitmap.Height());
    auto mask = NewLevels(bitmap.Width(), bitmap.Height());
    if (!first || !second || !mask)
        return;
    TransparencyMap::Paint(*first, *blend.GetFirst(), transform);
    TransparencyMap::Paint(*second, *blend.GetSecond(), transform);
    // The amount is a percentage turned into a byte: 0 gives 0, 50 gives 12750 / 100 = 127 and 100
    // gives 255.
    FillLevels(mask.get(), BYTE(std::clamp(blend.GetAmount(), 0, 100) * 255 / 100));
    // The first part is the base; the second is laid over it by the amount.
    BlendNTWithGrab(bitmap, *first, *second, *mask);
}

} // namespace

TransparencyMap::TransparencyMap(const WinDETrans& trans, LONG width, LONG height, const Q2DLtBase& transform)
    : m_bitmap(NewLevels(width, height))
{
    if (m_bitmap)
        Paint(*m_bitmap, trans, transform);
}

TransparencyMap::~TransparencyMap() = default;

void TransparencyMap::Paint(Kernel::CBaseBitmap& bitmap, const WinDETrans& trans, const Q2DLtBase& transform)
{
    switch (trans.GetKind()) {
    case TransKind_None: FillLevels(&bitmap, 255); return;
    case TransKind_Solid: FillLevels(&bitmap, BYTE(trans.GetLevel())); return;
    case TransKind_Blend:
        if (const auto* blend = dynamic_cast<const WinDETransBlend*>(&trans))
            PaintBlend(bitmap, *blend, transform);
        return;
    default: break;
    }
    // The bitmap and fractal kinds pass through here too, because their two levels are read from
    // the first two stops. Without a stop nothing is painted, and levels.back() below relies on
    // that.
    const auto* graded = dynamic_cast<const WinDETransGradient*>(&trans);
    if (!graded || graded->GetStopCount() == 0)
        return;
    std::vector<int> levels, positions;
    for (int i = 0; i < graded->GetStopCount(); ++i) {
        levels.push_back(graded->GetLevelAt(i));
        positions.push_back(graded->GetPosition(i));
    }
    // Counted before the padding, so the gradient painters see the real stops alone. Two stops of
    // 0 and 200 give a count of 2 and levels 0, 200, 200, 200; positions is not padded and must
    // not be read past the count.
    const int count = int(levels.size());
    // The corner kinds want as many levels as corners; missing ones repeat the last.
    while (levels.size() < 4)
        levels.push_back(levels.back());
    CPoint p[WinDETransGradient::MaxPoints];
    // The whole array is mapped whatever the kind, although the linear kind reads two points and
    // the ellipse three.
    for (int i = 0; i < WinDETransGradient::MaxPoints; ++i)
        p[i] = Mapped(transform, graded->GetPoint(i));
    // The padding makes the second level exist; with a single stop, low and high are equal.
    const BYTE low = BYTE(levels[0]), high = BYTE(levels[1]);
    switch (trans.GetKind()) {
    case TransKind_Linear: PaintLinearLevels(&bitmap, p[0], p[1], levels.data(), positions.data(), count); break;
    case TransKind_Radial: PaintRadialLevels(&bitmap, p[0], p[1], levels.data(), positions.data(), count); break;
    case TransKind_Ellipse:
        PaintEllipticalLevels(&bitmap, p[0], p[1], p[2], levels.data(), positions.data(), count);
        break;
    case TransKind_Conical: PaintConicalLevels(&bitmap, p[0], p[1], levels.data(), positions.data(), count); break;
    case TransKind_Square: PaintSquareLevels(&bitmap, p[0], p[1], p[2], levels.data(), positions.data(), count); break;
    case TransKind_FourColour: PaintFourCornerLevels(&bitmap, p[0], p[1], p[2], levels.data()); break;
    case TransKind_ThreeColour: PaintThreeCornerLevels(&bitmap, p[0], p[1], p[2], levels.data()); break;
    case TransKind_Bitmap:
        if (const auto* picture = dynamic_cast<const WinDETransBitmap*>(&trans)) {
            BitmapTiling tiling;
            tiling.m_bitmap.Assign(picture->GetBitmapRef());
            PaintBitmapLevels(&bitmap, tiling.GetSource(), low, high, p, picture->GetInvertedTiling());
        }
        break;
    case TransKind_Fractal:
        if (const auto* plasma = dynamic_cast<const WinDETransFractal*>(&trans))
            PaintPlasmaLevels(&bitmap, plasma->GetSeed(), plasma->GetRoughness(), p, low, high,
                              plasma->GetInvertedTiling(), plasma->GetResolution());
        break;
    default: break;
    }
}
