/*
 * Keeps an OLE item in step with the drawing object it stands behind: which document and spread
 * hold it, and how large its content is. Construction and OnObjectChanged both go through
 * UpdateSpread, which may move the item to another document. OnChange reads the extent on
 * activation and gives it to an object without a size, but only once a spread is known. CopyTo and
 * Serialize carry the extent, size and spread index.
 */
#include "model/objects/ole/VectrineCntrItem.h"

#include "model/document/VectrineDoc.h"
#include "model/host/DocumentHost.h"
#include "model/document/Spread.h"
#include "model/units/Himetric.h"
#include "model/objects/BaseDo.h"
#include "model/objects/DoRect.h"

#include <Common/FF.h>

IMPLEMENT_SERIAL(CVectrineCntrItem, COleDoCntrItem, 1)

CVectrineCntrItem::CVectrineCntrItem(COleDocument* pContainer, int spread, CBaseDo* pObject)
    : COleDoCntrItem(pContainer, pObject), m_spread(spread)
{
    // An object that is on no spread yet leaves the index passed in as it is.
    UpdateSpread();
}

void CVectrineCntrItem::UpdateSpread()
{
    CBaseDo* pObject = GetDrawingObject();
    CSpread* pSpread = pObject != nullptr ? GetSpreadOfObject(pObject) : nullptr;
    if (pSpread == nullptr)
        return;
    CVectrineDoc* pDoc = pSpread->GetDocument();
    if (pDoc == nullptr)
        return;
    // The item goes with its object into the other document.
    if (pDoc != GetDocument()) {
        // MFC's AddItem expects an item without a document, so it leaves the old list first.
        if (GetDocument() != nullptr)
            GetDocument()->RemoveItem(this);
        pDoc->AddItem(this);
    }
    m_spread = pDoc->GetSpreadIndex(pSpread);
}

void CVectrineCntrItem::OnObjectChanged(bool identityTransform)
{
    COleDoCntrItem::OnObjectChanged(identityTransform);
    UpdateSpread();
}

void CVectrineCntrItem::OnChange(OLE_NOTIFICATION nCode, DWORD dwParam)
{
    COleDoCntrItem::OnChange(nCode, dwParam);
    if (nCode == OLE_CLOSED && RunsCommandOnClose()) {
        GetDocumentHost().SendCommand(32845);
        return;
    }
    // The parameter holds a state only for OLE_CHANGED_STATE; the test below pairs the two.
    const bool active = dwParam == static_cast<DWORD>(activeState) || dwParam == static_cast<DWORD>(activeUIState)
        || dwParam == static_cast<DWORD>(openState);
    if (nCode != OLE_CHANGED_STATE || !active || m_spread < 0)
        return;
    CSize extent;
    if (!GetExtent(&extent))
        return;
    m_extent = extent;
    // GetExtent answers in HIMETRIC: m_extent keeps that, m_size holds the converted form.
    m_size = CSize(HimetricToUnits(extent.cx), HimetricToUnits(extent.cy));
    CBaseDo* pObject = GetDrawingObject();
    // Bounds of at most one unit each way are no size.
    const CRect bounds = pObject != nullptr ? pObject->GetBoundsRect(0) : CRect();
    // Bounds of 0 by 0 or 1 by 1 take the item's size; 1 by 300 stay as they are.
    if (pObject == nullptr || DoRect::Width(bounds) > 1 || DoRect::Height(bounds) > 1)
        return;
    const CPoint origin = bounds.TopLeft();
    pObject->SetBounds(CRect(origin, m_size));
    pObject->InvalidateCaches();
}

void CVectrineCntrItem::CopyTo(COleDoCntrItem& clone) const
{
    COleDoCntrItem::CopyTo(clone);
    if (auto* pClone = dynamic_cast<CVectrineCntrItem*>(&clone)) {
        pClone->m_extent = m_extent;
        pClone->m_size = m_size;
        pClone->m_spread = m_spread;
    }
}

void CVectrineCntrItem::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, 11, 11);
    COleDoCntrItem::Serialize(ar);
    QCFF::Serialize(ar, static_cast<SIZE&>(m_extent));
    QCFF::Serialize(ar, static_cast<SIZE&>(m_size));
    QCFF::Serialize(ar, m_spread);
}
