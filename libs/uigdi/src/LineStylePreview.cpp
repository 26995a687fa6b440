/*
 * Paints a sample of a line style into a rectangle. A chain is drawn through a transform that
 * scales its elements to the height, other styles directly in pixels with a width set to suit, and
 * UpdateDC ends both ways.
 */
#include <QuarnUiGdi/LineStylePreview.h>

#include <QuarnGDI/contexts/PenSession.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/contexts/TransformSession.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/lines/Chain.h>
#include <QuarnGDI/lines/LineStyleChain.h>

#include <Q2DLtGeneral.h>

#include <algorithm>
#include <memory>

namespace QuarnUiGdi {

void PaintLineStyle(HDC hdc, const CRect& rect, const QuarnGDI::CLineStyle& style, COLORREF ink, COLORREF paper)
{
    // Below a width of 8 the two margins would leave the chain no length.
    if (hdc == nullptr || rect.Width() < 8 || rect.Height() < 2)
        return;
    QuarnGDI::CLocalScreenRC context(hdc, rect);
    context.Erase(paper);
    const QuarnGDI::CFillSolid fill(ink);
    const int margin = 4;
    if (style.IsNone()) {
        // A style of none shows just the paper, but still needs its own update because it returns
        // early.
        context.UpdateDC();
        return;
    }
    if (const auto* pChainStyle = dynamic_cast<const QuarnGDI::CLineStyleChain*>(&style)) {
        // The elements along the line, scaled so that the tallest fills a
        // little more than half the rectangle's height.
        const QuarnGDI::CChain* pChain = pChainStyle->GetChain();
        double tallest = 0;
        for (int i = 0; pChain != nullptr && i < pChain->GetCount(); ++i) {
            CRect bounds;
            pChain->GetItemBounds(bounds, Q2DLtGeneral(), i);
            // A quarter of the width counts as height, so a long, flat element is scaled down too.
            tallest = std::max<double>(tallest, std::max(bounds.Height(), bounds.Width() / 4));
        }
        // The lower limit of 1 covers a missing or empty chain. With a height of 20 and a tallest
        // element of 600 the scale is 0.02.
        const double scale = rect.Height() * 0.6 / std::max(tallest, 1.0);
        const int length = static_cast<int>((rect.Width() - 2 * margin) / scale);
        const int half = static_cast<int>(rect.Height() / 2 / scale);
        // Document and target have nearly the same proportions, so the elements are not distorted:
        // at 0.02, a rectangle 108 by 20 gives a length of 5000 and a half height of 500.
        const CRect document(0, -half, length, half);
        const CRect target(rect.left + margin, rect.top, rect.right - margin, rect.bottom);
        QuarnGDI::CTransformSession transform(&context, Q2DLtGeneral(document, target));
        QuarnGDI::CPenSession pen(&context, &fill, nullptr, &style);
        context.DrawLine(CPoint(0, 0), CPoint(length, 0));
    } else {
        // The width is set on a clone, leaving the caller's style untouched. A height of 20 gives
        // a width of 2.5.
        std::unique_ptr<QuarnGDI::CLineStyle> sample(style.Clone());
        sample->SetWidth(std::max(1.0, rect.Height() / 8.0));
        const int y = rect.CenterPoint().y;
        QuarnGDI::CPenSession pen(&context, &fill, nullptr, sample.get());
        context.DrawLine(CPoint(rect.left + margin * 3, y), CPoint(rect.right - margin * 3, y));
    }
    context.UpdateDC();
}

} // namespace QuarnUiGdi
