/*
 * Keeps an embedded OLE item tied to the spread its drawing object stands on. UpdateSpread follows
 * the object to its spread and document, and moves the item between documents when they differ.
 * Copying and serialization carry the two sizes and the spread index along.
 */
#include "objects/ole/VectrineCntrItem.h"

#include "core/VectrineDoc.h"
#include "core/document/Spread.h"
#include "objects/BaseDo.h"

#include <Common/FF.h>

IMPLEMENT_SERIAL(CVectrineCntrItem, COleDoCntrItem, 1)

CVectrineCntrItem::CVectrineCntrItem(COleDocument* pContainer, int spread, CBaseDo* pObject)
    : COleDoCntrItem(pContainer, pObject), m_spread(spread)
{
    // The index passed in stands only when the object leads to no spread with a document.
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
        // Out of the old document's list first, because an item belongs to one document at a time.
        if (GetDocument() != nullptr)
            GetDocument()->RemoveItem(this);
        pDoc->AddItem(this);
    }
    m_spread = pDoc->GetSpreadIndex(pSpread);
}

void CVectrineCntrItem::CopyTo(COleDoCntrItem& clone) const
{
    COleDoCntrItem::CopyTo(clone);
    // A clone of another class gets the base part only.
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
    // Reading and writing share this order, so a change here changes the stream format.
    QCFF::Serialize(ar, static_cast<SIZE&>(m_extent));
    QCFF::Serialize(ar, static_cast<SIZE&>(m_size));
    QCFF::Serialize(ar, m_spread);
}
