/*
 * Lets the first spread of a drawing, or a selection from it, be embedded, copied and dragged
 * through OLE. The pointer m_pSelection decides which: while it is null, content extent and
 * drawing come from the spread, otherwise from the selection's outline. DoDragDrop gets its data
 * from OnGetClipboardData, which builds a selection when there is none and leaves it on the item.
 * OnDraw takes its size from OnGetExtent, and OnSetExtent carries a container's new size back into
 * the document's page size.
 */
#include "app/VectrineSrvrItem.h"

#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/host/DocumentParts.h"
#include "view/VnOleDropSource.h"
#include "model/units/Himetric.h"
#include "importexport/VectrineDataSource.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"

#include <QuarnGDI/contexts/DeviceContextRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

IMPLEMENT_DYNAMIC(CVectrineSrvrItem, COleServerItem)

namespace {

// A document embedded in another one is served by its item.
[[maybe_unused]] const bool kEmbeddedItemRegistered =
    DocumentParts::SetEmbeddedItemMaker([](CVectrineDoc* pDoc) -> COleServerItem* { return new CVectrineSrvrItem(pDoc); });

} // namespace

CVectrineSrvrItem::CVectrineSrvrItem(CVectrineDoc* pDoc, DWORD option) : COleServerItem(pDoc, TRUE), m_nOption(option) {}

CVectrineSrvrItem::CVectrineSrvrItem(CSelection* pSelection, DWORD option)
    : COleServerItem(pSelection != nullptr ? pSelection->GetDocument() : nullptr, TRUE), m_pSelection(pSelection), m_nOption(option)
{
}

CVectrineSrvrItem::~CVectrineSrvrItem()
{
    // Only the selection built in OnGetClipboardData belongs to the item; one passed to the
    // constructor stays with its caller.
    if (m_bOwnsSelection)
        delete m_pSelection;
}

void CVectrineSrvrItem::Serialize(CArchive& ar)
{
    if (m_pSelection != nullptr)
        m_pSelection->Serialize(ar);
}

COleDataSource* CVectrineSrvrItem::OnGetClipboardData(BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize)
{
    // The selection built here stays on the item, so later calls reuse it, and OnGetExtent and
    // OnDraw then measure its outline instead of the spread. Without a document or spread it stays
    // empty.
    if (m_pSelection == nullptr) {
        CVectrineDoc* pDoc = GetDocument();
        auto* pAll = new CSelection(pDoc);
        if (pDoc != nullptr && pDoc->GetSpreadCount() > 0) {
            CSpread* pSpread = pDoc->GetSpread(0);
            CBaseDoVector objects;
            for (int l = 0; l < pSpread->GetLayerCount(); ++l) {
                CLayer* pLayer = pSpread->GetLayer(l);
                for (int i = 0; i < pLayer->GetCount(); ++i)
                    objects.emplace_back(pLayer->GetItem(i));
            }
            pAll->SetObjects(objects, 0);
        }
        m_pSelection = pAll;
        m_bOwnsSelection = true;
    }
    auto* pSource = new CVectrineDataSource(m_pSelection);
    try {
        pSource->OfferFormats(this, bIncludeLink, lpOffset, lpSize);
    } catch (...) {
        // The new source carries one reference. It passes to the caller on return, so on an
        // exception it has to be given up here.
        pSource->InternalRelease();
        throw;
    }
    return pSource;
}

DROPEFFECT CVectrineSrvrItem::DoDragDrop(LPCRECT lpItemRect, CPoint ptOffset, BOOL bIncludeLink, DWORD dwEffects,
                                         LPCRECT lpRectStartDrag)
{
    CSize size(0, 0);
    if (lpItemRect != nullptr)
        size = CSize(lpItemRect->right - lpItemRect->left, lpItemRect->bottom - lpItemRect->top);
    POINT offset = ptOffset;
    COleDataSource* pSource = OnGetClipboardData(bIncludeLink, &offset, lpItemRect != nullptr ? &size : nullptr);
    {
        // Data that can be linked to may be dropped as a link.
        COleDataObject data;
        // FALSE leaves the reference count alone: the data object only borrows the source's
        // interface and goes out of scope before the drag starts.
        data.Attach(static_cast<LPDATAOBJECT>(pSource->GetInterface(&IID_IDataObject)), FALSE);
        // Adds the link effect even when the caller's dwEffects lacks it, as long as the source
        // offers the format.
        if (data.IsDataAvailable(static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"Link Source"))))
            dwEffects |= DROPEFFECT_LINK;
    }
    CRect start;
    if (lpRectStartDrag != nullptr)
        start = *lpRectStartDrag;
    else if (lpItemRect != nullptr)
        start = CRect(lpItemRect->left, lpItemRect->top, lpItemRect->left, lpItemRect->top);
    CVnOleDropSource dropSource;
    DROPEFFECT effect = DROPEFFECT_NONE;
    try {
        effect = pSource->DoDragDrop(dwEffects, lpRectStartDrag != nullptr || lpItemRect != nullptr ? &start : nullptr, &dropSource);
    } catch (...) {
        pSource->InternalRelease();
        throw;
    }
    // Releases this method's own reference instead of deleting, since a drop target may still hold
    // the data.
    pSource->InternalRelease();
    return effect;
}

// Null when the item has no document or one of another class, which is why callers test the
// result.
CVectrineDoc* CVectrineSrvrItem::GetDocument() const { return dynamic_cast<CVectrineDoc*>(COleServerItem::GetDocument()); }

LONG CVectrineSrvrItem::ToHimetric(LONG units) { return UnitsToHimetric(units); }

LONG CVectrineSrvrItem::FromHimetric(LONG himetric) { return HimetricToUnits(himetric); }

BOOL CVectrineSrvrItem::OnGetExtent(DVASPECT nDrawAspect, CSize& rSize)
{
    if (nDrawAspect != DVASPECT_CONTENT)
        return COleServerItem::OnGetExtent(nDrawAspect, rSize);
    CVectrineDoc* pDoc = GetDocument();
    if (m_pSelection != nullptr) {
        // Refreshes the bounds before they are read. OnDraw relies on this too, as it reads the
        // outline only after calling OnGetExtent.
        m_pSelection->RecalcBounds();
        const CRect bounds = m_pSelection->GetOutlineBounds();
        rSize = CSize(ToHimetric(bounds.Width()), ToHimetric(bounds.Height()));
        return TRUE;
    }
    if (pDoc == nullptr || pDoc->GetSpreadCount() == 0)
        return FALSE;
    const CRect bounds = pDoc->GetSpread(0)->GetBounds();
    // At 72000 units and 2540 HIMETRIC to the inch, a spread of 144000 by 72000 units reports 5080
    // by 2540.
    rSize = CSize(ToHimetric(bounds.Width()), ToHimetric(bounds.Height()));
    return TRUE;
}

BOOL CVectrineSrvrItem::OnSetExtent(DVASPECT nDrawAspect, const CSize& size)
{
    CVectrineDoc* pDoc = GetDocument();
    if (nDrawAspect == DVASPECT_CONTENT && pDoc != nullptr && pDoc->GetSpreadCount() > 0 && size.cx > 0 && size.cy > 0) {
        const CSize units(FromHimetric(size.cx), FromHimetric(size.cy));
        const CRect bounds = pDoc->GetSpread(0)->GetBounds();
        // A size equal to the current one opens no command group and leaves the modified flag
        // alone.
        if (units != bounds.Size()) {
            pDoc->OpenCmdGroup();
            // The size is changed in a copy of the model, which is then set as a whole inside the
            // command group.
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
    // Passes on a hint that has one of the listed bits or is 0x400000 or higher. A hint of 0 meets
    // neither test and goes no further.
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
    // Must come before the outline is read below, because with a selection it also recalculates
    // the bounds. An empty extent ends the drawing here.
    if (!OnGetExtent(DVASPECT_CONTENT, extent) || extent.cx <= 0 || extent.cy <= 0)
        return FALSE;
    rSize = extent;
    const CRect area = m_pSelection != nullptr ? m_pSelection->GetOutlineBounds() : pSpread->GetBounds();
    // The container's DC draws in HIMETRIC over the extent.
    QuarnGDI::CDeviceContextRC target;
    // The two rectangles describe the same bounds in two units: an area of 144000 by 72000 drawing
    // units goes with a target of 5080 by 2540.
    if (!target.InitOnDC(pDC->GetSafeHdc(), CRect(0, 0, extent.cx, extent.cy), 2540, area))
        return FALSE;
    QuarnGDI::CRenderContextStack stack(&target);
    if (m_pSelection != nullptr) {
        // Lives for this drawing only: never handed to OLE.
        CVectrineDataSource source(pDoc, 0, m_pSelection, area);
        source.Render(&stack);
        return TRUE;
    }
    // The drawing itself: every layer, without the page furniture.
    for (int i = 0; i < pSpread->GetLayerCount(); ++i)
        pSpread->GetLayer(i)->Render(stack);
    return TRUE;
}
