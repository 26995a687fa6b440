/*
 * Frames the selection's outline bounds while no drag runs, and leaves the feedback of a drag to
 * the base tool. The bounds go from spread to layout units and then to window pixels before they
 * are drawn.
 */
#include "tools/DefNodeMt.h"

#include "model/selection/Selection.h"
#include "view/VectrineView.h"

#include <QuarnGDI/contexts/ScreenRC.h>

IMPLEMENT_DYNCREATE(CDefNodeMt, CBaseMt)

void CDefNodeMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    if (m_bDragging) {
        CBaseMt::DrawFeedback(pView, pScreen, erasing);
        return;
    }
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() == 0 || hdc == nullptr ||
        !IsSpreadVisible(pSelection->GetSpreadIndex()))
        return;
    pSelection->RecalcBounds();
    CRect bounds = pSelection->GetOutlineBounds();
    GetSpreadToLayout(pSelection->GetSpreadIndex()).ApplyToMaxRect(bounds);
    const CRect window = LayoutToWindowRect(bounds);
    CDC& dc = *CDC::FromHandle(hdc);
    CPen pen(PS_SOLID, 1, GetObjectHandleColour(nullptr));
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // This mode inverts, so drawing the same rectangle a second time restores the pixels; that is
    // why the erasing flag is not read here.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    dc.Rectangle(window);
    dc.SetROP2(oldRop);
    // The local pen must leave the device context before it is destroyed.
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}
