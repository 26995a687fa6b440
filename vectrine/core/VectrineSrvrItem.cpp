#include "core/VectrineSrvrItem.h"

#include "core/VectrineDoc.h"
#include "core/document/Layer.h"
#include "core/document/Spread.h"

#include <QuarnGDI/DeviceContextRC.h>
#include <QuarnGDI/RenderContextStack.h>

IMPLEMENT_DYNAMIC(CVectrineSrvrItem, COleServerItem)

CVectrineSrvrItem::CVectrineSrvrItem(CVectrineDoc* pDoc) : COleServerItem(pDoc, TRUE) {}

CVectrineDoc* CVectrineSrvrItem::GetDocument() const { return dynamic_cast<CVectrineDoc*>(COleServerItem::GetDocument()); }

LONG CVectrineSrvrItem::ToHimetric(LONG units)
{
    return ::MulDiv(units, 2540, 72000);
}

LONG CVectrineSrvrItem::FromHimetric(LONG himetric)
{
    return ::MulDiv(himetric, 72000, 2540);
}

BOOL CVectrineSrvrItem::OnGetExtent(DVASPECT nDrawAspect, CSize& rSize)
{
    if (nDrawAspect != DVASPECT_CONTENT)
        return COleServerItem::OnGetExtent(nDrawAspect, rSize);
    CVectrineDoc* pDoc = GetDocument();
    if (pDoc == nullptr || pDoc->GetSpreadCount() == 0)
        return FALSE;
    const CRect bounds = pDoc->GetSpread(0)->GetBounds();
    rSize = CSize(ToHimetric(bounds.Width()), ToHimetric(bounds.Height()));
    return TRUE;
}

BOOL CVectrineSrvrItem::OnDraw(CDC* pDC, CSize& rSize)
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDC == nullptr || pDoc == nullptr || pDoc->GetSpreadCount() == 0)
        return FALSE;
    CSpread* pSpread = pDoc->GetSpread(0);
    CSize extent;
    if (!OnGetExtent(DVASPECT_CONTENT, extent) || extent.cx <= 0 || extent.cy <= 0)
        return FALSE;
    rSize = extent;
    // The container's DC draws in HIMETRIC over the extent.
    QuarnGDI::CDeviceContextRC target;
    if (!target.InitOnDC(pDC->GetSafeHdc(), CRect(0, 0, extent.cx, extent.cy), 2540, pSpread->GetBounds()))
        return FALSE;
    QuarnGDI::CRenderContextStack stack(&target);
    // The drawing itself: every layer, without the page furniture.
    for (int i = 0; i < pSpread->GetLayerCount(); ++i)
        pSpread->GetLayer(i)->Render(stack);
    return TRUE;
}
