/*
 * Draws spreads onto a print or export target, one placement at a time. PlacementsOf turns an
 * imposed sheet's pages into placements; Render then draws each one as a bitmap if a resolution is
 * set and the bitmap can be made, and as vectors otherwise. Both ways end in RenderSpread, which
 * picks between the selection and the whole spread. The placements, document and selection are
 * held by reference or pointer, so they must outlive the renderer.
 */
#include "view/PrintRenderer.h"

#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"

#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/TransformSession.h>
#include <QuarnUiGdi/Imposition.h>

#include <cmath>

namespace {

// The objects alone: no backdrop, guides or page hints.
constexpr DWORD kObjectsOnly = 0x80;
// A rasterised placement is never made larger than this many pixels.
constexpr double kMaxRasterPixels = 64.0 * 1024 * 1024;

} // namespace

std::vector<CPrintRenderer::Placement> CPrintRenderer::PlacementsOf(const QuarnUiGdi::CImposition& imposition,
                                                                    int sheet, const CVectrineDoc& doc)
{
    std::vector<Placement> placements;
    for (const QuarnUiGdi::CPagePlacement& page : imposition.GetPagePlacements(sheet))
        if (page.spreadId >= 0 && page.spreadId < doc.GetSpreadCount() && !page.pageRect.IsRectEmpty())
            placements.push_back({ page.pageRect, page.spreadId, Q2DLtGeneral(page.sheetRect, page.pageRect) });
    return placements;
}

CPrintRenderer::CPrintRenderer(const std::vector<Placement>& placements, CVectrineDoc& doc, CSelection* pSelection)
    : m_placements(placements), m_doc(doc), m_pSelection(pSelection)
{
    if (m_pSelection != nullptr)
        m_pSelection->Sort(CSelection::SortStacking);
}

void CPrintRenderer::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (pStack == nullptr)
        return;
    for (const Placement& placement : m_placements) {
        if (m_nResolution >= 1 && RenderRaster(*pStack, placement))
            continue;
        RenderVector(*pStack, placement);
    }
}

void CPrintRenderer::RenderSpread(QuarnGDI::CRenderContextStack& stack, int spread)
{
    // With a selection, a placement of some other spread draws nothing; it does not fall back to
    // the whole spread.
    if (m_pSelection != nullptr) {
        if (spread == m_pSelection->GetSpreadIndex())
            m_pSelection->Render(&stack);
        return;
    }
    if (CSpread* pSpread = m_doc.GetSpread(spread))
        pSpread->Render(stack, kObjectsOnly);
}

void CPrintRenderer::RenderVector(QuarnGDI::CRenderContextStack& stack, const Placement& placement)
{
    QuarnGDI::CTransformSession transform(&stack, placement.transform);
    stack.PushClip(placement.rect);
    RenderSpread(stack, placement.spread);
    stack.PopClip();
}

bool CPrintRenderer::RenderRaster(QuarnGDI::CRenderContextStack& stack, const Placement& placement)
{
    // At 72000 units an inch and 300 pixels an inch, a width of 595000 gives 2479.17, rounded up
    // to 2480 so that no partial pixel is lost.
    const double scale = m_nResolution / 72000.0;
    const CSize size(static_cast<int>(std::ceil(placement.rect.Width() * scale)),
                     static_cast<int>(std::ceil(placement.rect.Height() * scale)));
    // Multiplied as doubles, since two large int sizes could overflow before the comparison.
    if (size.cx <= 0 || size.cy <= 0 || static_cast<double>(size.cx) * size.cy > kMaxRasterPixels)
        return false;
    QuarnGDI::CBitmapRC bitmap;
    if (!bitmap.Create(size, placement.rect))
        return false;
    bitmap.Clear(RGB(255, 255, 255));
    bitmap.SetDrawMode(stack.GetDrawMode());
    {
        // The inner stack lives in its own block so that it is gone before the bitmap is finished
        // and drawn.
        QuarnGDI::CRenderContextStack inner(&bitmap);
        RenderSpread(inner, placement.spread);
    }
    bitmap.MakeOpaque();
    QuarnGDI::CTransformSession transform(&stack, placement.transform);
    stack.DrawBitmap(*bitmap.GetBitmap(), placement.rect);
    return true;
}
