/*
 * Adapts the axes editor to bitmap tiles: it supplies the picture's proportions, the fit commands
 * for the context toolbar and bounds that take in the whole parallelogram. The control points and
 * drags come from CAxesFillMt.
 */
#include "tools/fill/BitmapFillMt.h"

#include "Vectrine/FillToolsRes.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/fills/FillBitmap.h>

IMPLEMENT_DYNAMIC(CBitmapFillMt, CAxesFillMt)

float CBitmapFillMt::GetAspectRatio() const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    const auto* pFill = dynamic_cast<const QuarnGDI::CFillBitmap*>(m_pFill.get());
    // Without a selection or a usable bitmap the ratio is square; the width test also prevents a
    // division by zero.
    if (pSelection == nullptr || pSelection->GetCount() == 0 || pFill == nullptr || pFill->GetBitmap() == nullptr ||
        pFill->GetBitmap()->Width() <= 0)
        return 1.0f;
    // Height over width: a 400 by 300 bitmap gives 0.75.
    return static_cast<float>(pFill->GetBitmap()->Height()) / static_cast<float>(pFill->GetBitmap()->Width());
}

void CBitmapFillMt::FillContextToolbarIds()
{
    const bool fill = IsOwnedByFillTool();
    AddContextToolbarId(0);
    AddContextToolbarId(fill ? ID_FILL_FIT_TO_SHAPE : ID_TRANS_FIT_TO_SHAPE);
    AddContextToolbarId(fill ? ID_FILL_MAX_FIT_TO_SHAPE : ID_TRANS_MAX_FIT_TO_SHAPE);
}

void CBitmapFillMt::DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow)
{
    CAxesFillMt::DrawPath(dc, spreadToWindow);
}

void CBitmapFillMt::GetFillBounds(CRect& rect) const
{
    const std::vector<CPoint> c = GetControlPoints();
    // The outline reaches to both sides of C, so C (0,0), A (10,0), B (0,5) give bounds from
    // (-10,-5) to (10,5).
    const std::vector<CPoint> outline = Parallelogram(c[0], c[1], c[2]);
    rect = CRect(outline.front(), outline.front());
    for (const CPoint& p : outline) {
        rect.left = std::min(rect.left, p.x);
        rect.top = std::min(rect.top, p.y);
        rect.right = std::max(rect.right, p.x);
        rect.bottom = std::max(rect.bottom, p.y);
    }
}
