/*
 * Paints small samples of fills into a device context. A fill may have a transparency and a grey
 * checkerboard beneath it to show through; a missing fill has a swatch of its own, a red line on
 * white.
 */
#include <QuarnUiGdi/FillPainting.h>

#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/contexts/TransformSession.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillSolid.h>

#include <Q2DLtGeneral.h>

namespace QuarnUiGdi {

void PaintFill(HDC hdc, const CRect& rect, const QuarnGDI::CFill* pFill, const QuarnGDI::CFill* pTransparency,
               bool checkerboard)
{
    if (hdc == nullptr || rect.IsRectEmpty())
        return;
    QuarnGDI::CLocalScreenRC context(hdc, rect);
    if (checkerboard) {
        const QuarnGDI::CFillSolid grey(RGB(0xC0, 0xC0, 0xC0));
        QuarnGDI::CBrushSession brush(&context, &grey, nullptr);
        // Squares of 8 pixels are counted from the rectangle's corner, and those with an even sum
        // are painted: (0,0) and (8,8) but not (8,0). The last ones are cut at the edges.
        for (int y = rect.top; y < rect.bottom; y += 8)
            for (int x = rect.left; x < rect.right; x += 8)
                if (((x - rect.left) / 8 + (y - rect.top) / 8) % 2 == 0)
                    context.DrawRectangle(CRect(x, y, std::min<int>(x + 8, rect.right), std::min<int>(y + 8, rect.bottom)));
    }
    if (pFill != nullptr) {
        const CRect control = QuarnGDI::CFill::GetDefaultControlRect();
        // The control rectangle onto the painted one (destination first).
        QuarnGDI::CTransformSession transform(&context, Q2DLtGeneral(rect, control));
        // Brush and rectangle both use the control rectangle, so the transform scales the whole
        // fill to the painted size.
        QuarnGDI::CBrushSession brush(&context, pFill, pTransparency);
        context.DrawRectangle(control);
    }
    context.UpdateDC();
}

void PaintNoneSwatch(CDC& dc, const CRect& rect)
{
    dc.FillSolidRect(rect, RGB(255, 255, 255));
    CPen red(PS_SOLID, 2, RGB(255, 0, 0));
    CPen* pOld = dc.SelectObject(&red);
    dc.MoveTo(rect.left + 1, rect.bottom - 2);
    dc.LineTo(rect.right - 2, rect.top + 1);
    dc.SelectObject(pOld);
}

} // namespace QuarnUiGdi
