/*
 * Paints a fill into a 32-bit colour bitmap. The constructor makes the bitmap, clears it for a
 * mesh and passes it to the static Paint. Paint first settles the kinds that need no colour stops,
 * then gathers colours, positions or curves and the transformed points, and last calls the
 * renderer for the kind. A blend calls Paint again for each of its two parts, so blends can nest.
 * A fill that lacks what its kind needs is skipped without an error.
 */
#include "model/draw/FillMap.h"

#include "model/bitmaps/MemoryBitmap.h"
#include "model/colour/RefColour.h"
#include "model/draw/LevelPainters.h"
#include "model/fills/ColourCurve.h"
#include "model/fills/ColourRamp.h"
#include "model/fills/GradientRamps.h"
#include "model/fills/WinDEFillBitmap.h"
#include "model/fills/WinDEFillBlend.h"
#include "model/fills/WinDEFillFourColour.h"
#include "model/fills/WinDEFillFractal.h"
#include "model/fills/WinDEFillMesh.h"
#include "model/fills/WinDEFillThreeColour.h"
#include "model/fills/colourcurve/WinDEFillColourCurve.h"
#include "model/fills/colourcurve/WinDEFillColourCurveBitmap.h"
#include "model/fills/patterns/BitmapTiling.h"
#include "model/fills/patterns/CornerColours.h"
#include "model/fills/patterns/Plasma.h"
#include "model/fills/patterns/TiledBitmap.h"
#include "model/mesh/FillMesh.h"

#include <Q2DLtBase.h>
#include <Raster/BlendNTWithGrab.h>

#include <algorithm>
#include <vector>

namespace {

// The map and both parts of a blend are made here, which gives them the same depth, colour order
// and origin. A failed Create answers null.
std::unique_ptr<CMemoryBitmap> NewColours(LONG width, LONG height)
{
    auto bitmap = std::make_unique<CMemoryBitmap>();
    if (!bitmap->Create(width, height, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, false, 0))
        return nullptr;
    return bitmap;
}

// Both parts are painted at full size into scratch bitmaps and then mixed under a mask that holds
// one level throughout. The target is not touched before the final mix, so an early return leaves
// it as it was.
void PaintBlend(Kernel::CBaseBitmap& bitmap, const WinDEFillBlend& blend, const Q2DLtBase& transform)
{
    if (!blend.GetFirst() || !blend.GetSecond())
        return;
    auto first = NewColours(bitmap.Width(), bitmap.Height());
    auto second = NewColours(bitmap.Width(), bitmap.Height());
    auto mask = std::make_unique<CMemoryBitmap>();
    if (!first || !second ||
        !mask->Create(bitmap.Width(), bitmap.Height(), 8, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, false, 0))
        return;
    FillMap::Paint(*first, *blend.GetFirst(), transform);
    FillMap::Paint(*second, *blend.GetSecond(), transform);
    // An amount of 50 becomes 50 * 255 / 100 = 127. The clamp keeps amounts outside 0 to 100 from
    // wrapping in the BYTE.
    FillLevels(mask.get(), BYTE(std::clamp(blend.GetAmount(), 0, 100) * 255 / 100));
    BlendNTWithGrab(bitmap, *first, *second, *mask);
}

// The bitmap kinds: the picture tiled, then recoloured or shaded.
template <class Fill>
void PaintPicture(Kernel::CBaseBitmap& bitmap, const Fill& fill, const CPoint* p, const std::vector<COLORREF>& colours,
                  const std::vector<int>& positions, const std::vector<CColourCurve>* curves)
{
    BitmapTiling tiling;
    tiling.m_bitmap.Assign(fill.GetBitmapRef());
    tiling.m_inverted = fill.GetInvertedTiling();
    tiling.Paint(&bitmap, p, true);
    // Colourising takes precedence: the shade is looked at only when colourising is off.
    if (fill.GetColourise()) {
        // Curves replace the positions. Without curves each colour needs its position, and when
        // the counts differ the tiled picture keeps its own colours.
        if (curves)
            ColouriseByLuminance(&bitmap, colours.data(), curves->data(), int(colours.size()));
        else if (positions.size() == colours.size())
            ColouriseByLuminance(&bitmap, colours.data(), positions.data(), int(colours.size()));
    } else if (fill.GetShade() != 0) {
        ShadeBitmap(&bitmap, fill.GetShade());
    }
}

} // namespace

FillMap::FillMap(const WinDEFill& fill, LONG width, LONG height, const Q2DLtBase& transform, Kernel::ColourOrder)
    : m_bitmap(NewColours(width, height))
{
    if (!m_bitmap)
        return;
    // A mesh paints only where it lies; its alpha is 0 elsewhere.
    if (fill.IsMeshFill())
        m_bitmap->Clear(0);
    Paint(*m_bitmap, fill, transform);
}

FillMap::~FillMap() = default;

void FillMap::Paint(Kernel::CBaseBitmap& bitmap, const WinDEFill& fill, const Q2DLtBase& transform)
{
    switch (fill.GetKind()) {
    case FillKind_None: return;
    case FillKind_Solid: FillBitmapWithColour(&bitmap, fill.GetShadedSolidColour()); return;
    case FillKind_Blend:
        // The kind and the class are checked separately, so a fill whose class does not match its
        // kind paints nothing.
        if (const auto* blend = dynamic_cast<const WinDEFillBlend*>(&fill))
            PaintBlend(bitmap, *blend, transform);
        return;
    case FillKind_Mesh:
        // The mesh is given the transform itself, because this case returns before the points are
        // converted below.
        if (const auto* mesh = dynamic_cast<const WinDEFillMesh*>(&fill); mesh && mesh->GetMesh())
            mesh->GetMesh()->Draw(&bitmap, mesh->GetMesh()->GetRect(), &transform);
        return;
    default: break;
    }
    const auto* graded = dynamic_cast<const WinDEFillGradient*>(&fill);
    // At least one stop is required, since the renderers below are given the colours as a bare
    // pointer and a count.
    if (!graded || graded->GetStopCount() == 0)
        return;
    std::vector<COLORREF> colours;
    std::vector<int> positions;
    graded->GetShadedColours(colours);
    graded->GetPositions(positions);
    std::vector<CColourCurve> curves;
    const auto* curved = dynamic_cast<const WinDEFillColourCurve*>(&fill);
    if (curved) {
        // CopyCurvesTo writes through a bare pointer, so the vector must have its full size first.
        curves.resize(size_t(curved->GetStopCount()));
        curved->CopyCurvesTo(curves.data());
    } else if (positions.size() != colours.size()) {
        // Positions and colours are read in parallel up to n, so unequal lengths would run past
        // the end of one. Curve fills skip this test because their renderers read the curves
        // instead.
        return;
    }
    CPoint p[WinDEFillGradient::MaxPoints];
    for (int i = 0; i < WinDEFillGradient::MaxPoints; ++i) {
        p[i] = graded->GetPoint(i);
        // Works on copies, so the fill keeps its own coordinates. All MaxPoints points are
        // converted, though a linear ramp uses just two of them.
        transform.ApplyTo(p[i]);
    }
    const COLORREF* c = colours.data();
    const int* at = positions.data();
    const CColourCurve* k = curves.data();
    const int n = int(colours.size());
    // The ramp functions are overloaded: passing at selects stop positions, passing k selects
    // curves. Linear, radial and conical ramps take two points, ellipse and square three.
    switch (fill.GetKind()) {
    case FillKind_Linear: RenderLinearRamp(&bitmap, p[0], p[1], c, at, n); break;
    case FillKind_Radial: RenderRadialRamp(&bitmap, p[0], p[1], c, at, n); break;
    case FillKind_Ellipse: RenderEllipticalRamp(&bitmap, p[0], p[1], p[2], c, at, n); break;
    case FillKind_Conical: RenderConicalRamp(&bitmap, p[0], p[1], c, at, n); break;
    case FillKind_Square: RenderSquareRamp(&bitmap, p[0], p[1], p[2], c, at, n); break;
    case FillKind_ColourCurveLinear: RenderLinearRamp(&bitmap, p[0], p[1], c, k, n); break;
    case FillKind_ColourCurveRadial: RenderRadialRamp(&bitmap, p[0], p[1], c, k, n); break;
    case FillKind_ColourCurveEllipse: RenderEllipticalRamp(&bitmap, p[0], p[1], p[2], c, k, n); break;
    case FillKind_ColourCurveConical: RenderConicalRamp(&bitmap, p[0], p[1], c, k, n); break;
    case FillKind_ColourCurveSquare: RenderSquareRamp(&bitmap, p[0], p[1], p[2], c, k, n); break;
    case FillKind_Bitmap:
        if (const auto* picture = dynamic_cast<const WinDEFillBitmap*>(&fill))
            PaintPicture(bitmap, *picture, p, colours, positions, nullptr);
        break;
    case FillKind_ColourCurveBitmap:
        if (const auto* picture = dynamic_cast<const WinDEFillColourCurveBitmap*>(&fill))
            PaintPicture(bitmap, *picture, p, colours, positions, &curves);
        break;
    case FillKind_Fractal:
        if (const auto* plasma = dynamic_cast<const WinDEFillFractal*>(&fill))
            RenderPlasma(&bitmap, plasma->GetSeed(), plasma->GetRoughness(), p, c, at, n, plasma->GetInvertedTiling(),
                         plasma->GetResolution());
        break;
    case FillKind_FourColour:
        if (const auto* four = dynamic_cast<const WinDEFillFourColour*>(&fill)) {
            // No positions are passed here: the corner renderers get only the colours and their
            // count, so the order of the stops matters. The inverted tiling flag picks the
            // renderer that tiles.
            if (four->GetInvertedTiling())
                RenderFourColourTiled(&bitmap, p[0], p[1], p[2], c, n);
            else
                RenderFourColour(&bitmap, p[0], p[1], p[2], c, n);
        }
        break;
    case FillKind_ThreeColour:
        if (const auto* three = dynamic_cast<const WinDEFillThreeColour*>(&fill)) {
            if (three->GetInvertedTiling())
                RenderThreeColourTiled(&bitmap, p[0], p[1], p[2], c, n);
            else
                RenderThreeColour(&bitmap, p[0], p[1], p[2], c, n);
        }
        break;
    default: break;
    }
}
