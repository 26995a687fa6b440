/*
 * Replays the items of a vector brush into a rectangle through the render stack. The curves of an
 * item are flattened, rounded onto a whole-number grid and gathered into one poly-curve, which is
 * then drawn with the item's fill and optional transparency. A single pushed transform carries
 * that grid onto the rectangle, so the fills have to be moved onto the grid as well. Every push is
 * matched by a pop before the function ends.
 */
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/VectorBrushDraw.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/lines/StrokeVectorDesc.h>
#include <Q2DCurve.h>
#include <Q2DLtGeneral.h>
#include <Q2DPolyCurve.h>
#include <cmath>
#include <memory>
#include <vector>

namespace QuarnGDI {

namespace {

// Units of the unit square's whole-number copy: fine enough for any preview.
constexpr double kGrid = 65536;

}  // namespace

void DrawVectorBrushItems(CRenderContextStack &stack, const CStrokeVectorDesc &desc, const CRect &rect)
{
    if (rect.IsRectEmpty()) return;
    // The grid, y upward, onto the rectangle.
    const Q2DLtGeneral toRect(rect.Width() / kGrid, 0, rect.left, 0, -rect.Height() / kGrid, rect.bottom);
    const Q2DLtGeneral toGrid(kGrid, 0, 0, 0, kGrid, 0);
    stack.PushTransform(toRect);
    std::vector<double> xy;
    for (const CStrokeVectorItem &item : desc.GetItems()) {
        Q2DPolyCurve curves;
        for (const CStrokeVectorItem::Curve &curve : item.GetCurves()) {
            // The tolerance is a quarter unit of the longer side, expressed in the unit square:
            // 0.25 / 100 = 0.0025 for a 100 by 50 rectangle.
            CStrokeVectorItem::Flatten(curve, 0.25 / std::max(rect.Width(), rect.Height()), xy);
            // Six numbers are three points, the fewest that can enclose an area.
            if (xy.size() < 6) continue;
            auto *c = new Q2DCurve;
            for (size_t i = 0; i + 1 < xy.size(); i += 2) {
                const CPoint p(int(std::lround(xy[i] * kGrid)), int(std::lround(xy[i + 1] * kGrid)));
                i == 0 ? c->StartCurve(p) : c->AddLine(p);
            }
            c->AddClose();
            curves.Add(c);
        }
        if (curves.IsEmpty() || item.GetFill().IsNone()) continue;
        // Transform rewrites a fill's controls, so it works on clones and the description keeps
        // its own.
        std::unique_ptr<CFill> fill(item.GetFill().Clone());
        fill->Transform(toGrid);
        std::unique_ptr<CFill> transparency(item.GetTransparency() ? item.GetTransparency()->Clone() : nullptr);
        if (transparency) transparency->Transform(toGrid);
        stack.PushPen(nullptr, nullptr, nullptr);
        stack.PushBrush(fill.get(), transparency.get());
        stack.DrawPolyCurve(curves);
        stack.PopBrush();
        stack.PopPen();
    }
    stack.PopTransform();
}

}  // namespace QuarnGDI
