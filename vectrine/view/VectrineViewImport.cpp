// The drawing view as the import manager sees it.
#include "view/VectrineView.h"

#include "importexport/import/ImportMan.h"
#include "model/selection/Selection.h"
#include "dialogs/controls/canvas/ViewSnapper.h"

#include <cstdlib>

CImportMan& CVectrineView::GetImportMan()
{
    if (!m_pImportMan)
        m_pImportMan = std::make_unique<CImportMan>(GetDocument(), this);
    return *m_pImportMan;
}

CPoint CVectrineView::GetImportViewCentre() const
{
    CRect client;
    GetClientRect(&client);
    return WindowToLayout(client.CenterPoint());
}

void CVectrineView::FitImportRect(const CPoint& layout, const CSize& size, int flags, CRect& rect, int& spread)
{
    if (!m_pSnapper) {
        spread = GetCurrentSpreadIndex();
        CPoint at = layout;
        GetLayoutToSpreadTransform(spread).ApplyTo(at);
        rect = CRect(at, size);
        return;
    }
    m_pSnapper->FitRect(rect, spread, LayoutToWindow(layout), size.cx, size.cy, flags);
    // The snapper works from a window pixel: where it only rounded to the
    // pixel, the exact point stands, so pasted objects land where they were
    // copied from; a move to the page or a snap is kept.
    CPoint exact = layout;
    GetLayoutToSpreadTransform(spread).ApplyTo(exact);
    const int pixel = WindowToLayoutLength(1) + 1;
    if (std::abs(rect.left - exact.x) <= pixel && std::abs(rect.top - exact.y) <= pixel)
        rect.OffsetRect(exact - rect.TopLeft());
}

CPoint CVectrineView::ConstrainImportDrop(CPoint& layout, bool shift, int& fitFlags)
{
    fitFlags = 0;
    if (!m_pSnapper)
        return layout;
    m_pSnapper->ConstrainToAxis(layout, shift ? MK_SHIFT : 0);
    // The axis that remains is the one fitting leaves free.
    if (m_pSnapper->GetAxis() == CViewSnapper::AxisKeptX)
        fitFlags = CViewSnapper::FitFreeX;
    else if (m_pSnapper->GetAxis() == CViewSnapper::AxisKeptY)
        fitFlags = CViewSnapper::FitFreeY;
    return m_pSnapper->GetAnchor();
}

void CVectrineView::SelectImported(const CSelection& selection) { ReplaceSelection(selection); }
