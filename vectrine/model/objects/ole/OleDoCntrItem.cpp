/*
 * Ties an OLE client item to the drawing object that shows it. Change notices from the server
 * reach the object as InvalidateCaches, which makes COleDo fetch the picture again at its next
 * use. Serialize writes the item together with a pointer to its object, and Clone, with CopyTo,
 * makes a second item for a copied object. m_pObject only points back: COleDo owns the item, not
 * the other way round.
 */
#include "model/objects/ole/OleDoCntrItem.h"

#include "Vectrine/PicturesRes.h"
#include "model/objects/BaseDo.h"
#include "model/base/VersionString.h"

#include <Common/FF.h>

IMPLEMENT_SERIAL(COleDoCntrItem, COleClientItem, 1)

COleDoCntrItem::COleDoCntrItem(COleDocument* pContainer, CBaseDo* pObject)
    : COleClientItem(pContainer), m_pObject(pObject)
{
}

COleDoCntrItem::~COleDoCntrItem() = default;

void COleDoCntrItem::SetFlags(bool photoEditor, bool runCommandOnClose, bool hasPosition)
{
    m_photoEditor = photoEditor;
    m_runCommandOnClose = runCommandOnClose;
    m_hasPosition = hasPosition;
}

void COleDoCntrItem::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, 11, 11);
    if (ar.IsLoading()) {
        // The item belongs to the archive's document, which the framework
        // part attaches it to.
        if (m_pDocument != nullptr)
            m_pDocument->RemoveItem(this);
        m_pDocument = nullptr;
    }
    try {
        COleClientItem::Serialize(ar);
    } catch (COleException* e) {
        // A failed load is reported but reading goes on, because the fields after it must still be
        // taken from the archive; COleDo then drops an item that has no OLE object.
        e->Delete();
        if (ar.IsStoring()) {
            // The item's record may already point at a storage that was not
            // written whole: the save stops here and keeps nothing of it.
            AfxMessageBox(LoadVersionString(IDS_OLE_SAVE_FAILED), MB_ICONEXCLAMATION);
            AfxThrowUserException();
        }
        AfxMessageBox(LoadVersionString(IDS_OLE_LOAD_FAILED), MB_ICONEXCLAMATION);
    }
    if (ar.IsStoring()) {
        ar << static_cast<CObject*>(m_pObject);
    } else {
        // The drawing object owns this item; the archive gives it back.
        m_pObject = dynamic_cast<CBaseDo*>(ar.ReadObject(nullptr));
    }
    QCFF::Serialize(ar, m_photoEditor);
    QCFF::Serialize(ar, m_runCommandOnClose);
    QCFF::Serialize(ar, m_hasPosition);
}

void COleDoCntrItem::OnChange(OLE_NOTIFICATION nCode, DWORD dwParam)
{
    COleClientItem::OnChange(nCode, dwParam);
    if ((nCode == OLE_CHANGED || nCode == OLE_CHANGED_STATE || nCode == OLE_CHANGED_ASPECT) && m_pObject != nullptr)
        m_pObject->InvalidateCaches();
}

void COleDoCntrItem::OnObjectChanged(bool)
{
}

void COleDoCntrItem::CopyTo(COleDoCntrItem& clone) const
{
    clone.m_pObject = m_pObject;
    clone.SetFlags(m_photoEditor, m_runCommandOnClose, m_hasPosition);
}

COleDoCntrItem* COleDoCntrItem::Clone() const
{
    // Made from the runtime class, so a derived item clones as its own class.
    auto* pClone = dynamic_cast<COleDoCntrItem*>(GetRuntimeClass()->CreateObject());
    if (pClone == nullptr)
        return nullptr;
    // CreateCloneFrom needs the new item to be in a document, so it is added first; on failure
    // Delete takes it out again.
    if (m_pDocument != nullptr)
        m_pDocument->AddItem(pClone);
    if (!pClone->CreateCloneFrom(this)) {
        pClone->Delete(TRUE);
        return nullptr;
    }
    // With this the clone points at the source's object, until its new owner calls
    // SetDrawingObject.
    CopyTo(*pClone);
    return pClone;
}

void COleDoCntrItem::UpdateCache()
{
    if (m_lpObject == nullptr)
        return;
    IOleCache2* pCache = nullptr;
    if (FAILED(m_lpObject->QueryInterface(IID_IOleCache2, reinterpret_cast<void**>(&pCache))) || pCache == nullptr)
        return;
    // When COleDo::UpdateServerExtent has already started the server it is left running here; one
    // started just for this refresh is closed again.
    const bool wasRunning = OleIsRunning(m_lpObject) != FALSE;
    if (!wasRunning)
        OleRun(m_lpObject);
    pCache->UpdateCache(nullptr, UPDFCACHE_ALLBUTNODATACACHE, nullptr);
    pCache->Release();
    if (!wasRunning && OleIsRunning(m_lpObject))
        m_lpObject->Close(OLECLOSE_SAVEIFDIRTY);
}
