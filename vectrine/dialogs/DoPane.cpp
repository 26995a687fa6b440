/*
 * Draws one object through a rendering context laid over the pane's client area, then copies the
 * result to the device. DrawObject paints the background and places the object with a scale and a
 * shift worked out from its bounds and the target rectangle.
 */
#include "dialogs/DoPane.h"

#include "model/objects/BaseDo.h"

#include <Q2DLtGeneral.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/contexts/TransformSession.h>

CDoPane::CDoPane() = default;

CDoPane::~CDoPane() = default;

void CDoPane::SetObject(CBaseDo* pObject)
{
    m_object = Kernel::CPtr<CBaseDo>(pObject);
    if (m_hWnd)
        Invalidate();
}

CBaseDo* CDoPane::GetObject() const { return m_object.Get(); }

CRect CDoPane::GetObjectRect(const CRect& rect) const
{
    CRect target = rect;
    target.DeflateRect(10, 10);
    if (m_object == nullptr || !m_bKeepAspect)
        return target;
    // DrawObject asks for the bounds with the same argument; the two must match, or the object
    // would not fill the rectangle given here.
    const CRect bounds = m_object->GetBoundsRect(2);
    return FitRect(bounds.Width(), bounds.Height(), target);
}

void CDoPane::DrawContents(CDC* pDC, CRect rect)
{
    CRect client;
    GetClientRect(&client);
    // World coordinates are the pane's client pixels.
    QuarnGDI::CLocalScreenRC screen(client, 1);
    DrawObject(&screen, rect);
    // The clip keeps the copy off the edge and selection frame already drawn; restoring the DC
    // removes it again.
    const int saved = pDC->SaveDC();
    pDC->IntersectClipRect(&rect);
    screen.UpdateDC(pDC->GetSafeHdc());
    pDC->RestoreDC(saved);
}

void CDoPane::DrawObject(QuarnGDI::CRenderContextStack* pStack, const CRect& rect)
{
    {
        const QuarnGDI::CFillSolid window(::GetSysColor(COLOR_WINDOW));
        QuarnGDI::CBrushSession brush(pStack, &window, nullptr);
        pStack->DrawRectangle(rect);
    }
    if (m_object == nullptr)
        return;
    const CRect target = GetObjectRect(rect);
    const CRect bounds = m_object->GetBoundsRect(2);
    // An object without width or height is stretched along the other side.
    const double sx = bounds.Width() > 0 ? double(target.Width()) / bounds.Width() : 1.0;
    const double sy = bounds.Height() > 0 ? double(target.Height()) / bounds.Height() : 1.0;
    // Maps the bounds onto the target. With bounds from 50 to 150 and a target from 10 to 210, the
    // scale is 2 and the shift 10 - 100 = -90, so 50 lands on 10 and 150 on 210.
    const Q2DLtGeneral toTarget(sx, 0, target.left - sx * bounds.left, 0, sy, target.top - sy * bounds.top);
    QuarnGDI::CTransformSession placed(pStack, toTarget);
    m_object->RenderEffects(pStack);
}
