/*
 * Presents the first spread of the document to an OLE container. The extent it reports and the
 * picture it draws both come from that spread's bounds, and a size set by the container goes back
 * into the document as a new sheet size. A document without spreads reports no extent and draws
 * nothing.
 */
#include "core/VectrineSrvrItem.h"

#include "core/DocHint.h"
#include "core/VectrineDoc.h"
#include "core/document/VnDocModel.h"
#include "core/document/Layer.h"
#include "core/document/Spread.h"

#include <QuarnGDI/DeviceContextRC.h>
#include <QuarnGDI/RenderContextStack.h>

IMPLEMENT_DYNAMIC(CVectrineSrvrItem, COleServerItem)

CVectrineSrvrItem::CVectrineSrvrItem(CVectrineDoc* pDoc) : COleServerItem(pDoc, TRUE) {}

CVectrineDoc* CVectrineSrvrItem::GetDocument() const { return dynamic_cast<CVectrineDoc*>(COleServerItem::GetDocument()); }

LONG CVectrineSrvrItem::ToHimetric(LONG units)
{
    // MulDiv keeps a 64-bit product before dividing, so large sheets do not overflow on the way:
    // 612000 units (8.5 inches) give 21590.
    return ::MulDiv(units, 2540, 72000);
}

LONG CVectrineSrvrItem::FromHimetric(LONG himetric)
{
    // One HIMETRIC step is about 28 units, so a round trip is not exact: 100 units become 4
    // HIMETRIC, which come back as 113.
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

BOOL CVectrineSrvrItem::OnSetExtent(DVASPECT nDrawAspect, const CSize& size)
{
    CVectrineDoc* pDoc = GetDocument();
    if (nDrawAspect == DVASPECT_CONTENT && pDoc != nullptr && pDoc->GetSpreadCount() > 0 && size.cx > 0 && size.cy > 0) {
        const CSize units(FromHimetric(size.cx), FromHimetric(size.cy));
        const CRect bounds = pDoc->GetSpread(0)->GetBounds();
        // An unchanged size opens no command group and leaves the modified flag alone.
        if (units != bounds.Size()) {
            pDoc->OpenCmdGroup();
            // The change is made on a copy, because SetDocModel is what lays the pages out again.
            CVnDocModel model(pDoc->GetDocModel());
            model.SetDocSheetSize(units);
            pDoc->SetDocModel(model);
            pDoc->CloseCmdGroup();
            pDoc->SetModifiedFlag(TRUE);
        }
    }
    return COleServerItem::OnSetExtent(nDrawAspect, size);
}

void CVectrineSrvrItem::OnUpdate(COleServerItem* pSender, LPARAM lHint, CObject* pHint, DVASPECT nDrawAspect)
{
    const auto hint = static_cast<unsigned long>(lHint);
    const unsigned long shown = DocHint::RefreshAll | DocHint::ObjectsAdded | DocHint::EndEdit | DocHint::InvalidateArea
        | DocHint::LayersChanged | DocHint::NewContents | DocHint::ColourDisplay | DocHint::PageLayout
        | DocHint::ColourTableEntry | DocHint::ColourScheme;
    // A hint of 0x400000 or more is passed on whatever its lower bits say.
    if ((hint & shown) != 0 || hint >= 0x400000)
        COleServerItem::OnUpdate(pSender, lHint, pHint, nDrawAspect);
}

BOOL CVectrineSrvrItem::OnDraw(CDC* pDC, CSize& rSize)
{
    CVectrineDoc* pDoc = GetDocument();
    if (pDC == nullptr || pDoc == nullptr || pDoc->GetSpreadCount() == 0)
        return FALSE;
    CSpread* pSpread = pDoc->GetSpread(0);
    CSize extent;
    // A spread so small that a side rounds to 0 HIMETRIC is refused here, before the target is set
    // up.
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
