#include "dialogs/DoPane.h"

#include "model/objects/BaseDo.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

CDoPane::CDoPane() = default;

CDoPane::~CDoPane() = default;

void CDoPane::SetObject(CBaseDo* pObject)
{
    m_object = pObject;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void CDoPane::DrawContents(CDC* pDC, CRect rect)
{
    const COLORREF paper = ::GetSysColor(COLOR_WINDOW);
    pDC->FillSolidRect(rect, paper);
    if (m_object == nullptr || rect.IsRectEmpty())
        return;
    CRect bounds = m_object->GetBoundsRect(2);
    if (bounds.IsRectEmpty())
        bounds = m_object->GetBoundsRect(0);
    if (bounds.Width() <= 0 || bounds.Height() <= 0)
        return;
    // A little air around the object.
    CRect area = rect;
    area.DeflateRect(3, 3);
    if (area.IsRectEmpty())
        return;
    CRect target = area;
    if (m_bKeepAspect)
        target = FitRect(bounds.Width(), bounds.Height(), area);
    // The layout rectangle that maps onto the whole target, keeping the
    // object where the fit put it.
    QuarnGDI::CBitmapRC picture;
    if (!picture.Create(target.Size(), bounds))
        return;
    picture.Clear(paper);
    {
        QuarnGDI::CRenderContextStack stack(&picture);
        DrawObject(&stack, bounds);
    }
    if (QuarnGDI::CLtBitmap* pBitmap = picture.GetBitmap())
        pBitmap->PaintToDevice(pDC, target, CPoint(0, 0));
}

void CDoPane::DrawObject(QuarnGDI::CRenderContextStack* pStack, const CRect&)
{
    if (m_object != nullptr)
        m_object->Render(pStack);
}
