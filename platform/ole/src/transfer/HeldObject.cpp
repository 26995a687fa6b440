// The object behind a container item (COleClientItem::m_lpObject): the
// object as it was handed over, its storage and cached picture. It draws,
// tells its extent and class, and hands its data over. Running it runs the
// item's object through the class object of this process that serves its
// class; while that runs, verbs, extents and data go to it.
#include "HeldObject.h"
#include "DataTransfer.h"
#include "com/ComObject.h"
#include <new>

namespace {

// {4B7E2D19-6C3A-4F05-9E81-2A5D7C0B3F92}: answered only by held objects.
DEFINE_GUID(IID_VnHeldObject, 0x4B7E2D19, 0x6C3A, 0x4F05, 0x9E, 0x81, 0x2A, 0x5D, 0x7C, 0x0B, 0x3F, 0x92);

// Answers from the item's stored picture, storage and extent, and passes calls on to the item's
// server object when there is one. Once detached it stays a valid COM object, but methods that
// need the item return an error.
class HeldObject : public IOleObject, public IOleCache2, public IViewObject2, public IDataObject, public oleimpl::ObjectRoot {
public:
    explicit HeldObject(COleClientItem *pItem) : m_pItem(pItem) {}

    // The older interfaces are served by the pointers of the newer ones that derive from them. The
    // last entry goes through Self, which lets HeldObjectOf get back from any interface to the
    // object itself.
    BEGIN_COM_MAP(HeldObject)
        COM_INTERFACE_ENTRY_IID(IID_IOleObject, IOleObject)
        COM_INTERFACE_ENTRY_IID(IID_IOleCache, IOleCache2)
        COM_INTERFACE_ENTRY_IID(IID_IOleCache2, IOleCache2)
        COM_INTERFACE_ENTRY_IID(IID_IViewObject, IViewObject2)
        COM_INTERFACE_ENTRY_IID(IID_IViewObject2, IViewObject2)
        COM_INTERFACE_ENTRY_IID(IID_IDataObject, IDataObject)
        COM_INTERFACE_ENTRY_FUNC(IID_VnHeldObject, 0, Self)
    END_COM_MAP()

    COleClientItem *Item() const { return m_pItem; }

    // Runs when the item lets go and again at the last reference; the second run finds both
    // pointers null and does nothing.
    void Detach()
    {
        m_pItem = nullptr;
        if (m_pSite) m_pSite->Release();
        m_pSite = nullptr;
    }

    // The last reference lets the site go.
    void FinalRelease() { Detach(); }

    // IOleObject.
    STDMETHODIMP SetClientSite(IOleClientSite *pClientSite) override
    {
        // The new site is counted before the old one is released, so that setting the same site
        // again cannot drop its last reference in between.
        if (pClientSite) pClientSite->AddRef();
        if (m_pSite) m_pSite->Release();
        m_pSite = pClientSite;
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite **ppClientSite) override
    {
        if (ppClientSite == nullptr) return E_POINTER;
        *ppClientSite = m_pSite;
        // The caller gets a reference of its own; without a site the answer is null with S_OK.
        if (m_pSite) m_pSite->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD dwSaveOption) override
    {
        // Closing an object that is not running, or is detached, counts as done.
        if (m_pItem && m_pItem->IsRunning()) m_pItem->Close(static_cast<OLECLOSE>(dwSaveOption));
        return S_OK;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker *) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker **ppmk) override
    {
        if (ppmk) *ppmk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP InitFromData(IDataObject *, BOOL, DWORD) override { return OLE_E_NOTRUNNING; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject **ppDataObject) override
    {
        if (ppDataObject) *ppDataObject = nullptr;
        return OLE_E_NOTRUNNING;
    }
    // The order of the checks matters: a static picture is refused before anything is started, and
    // the verb is passed on only after Run has succeeded. The caller's site, index, window and
    // rectangle are not passed to the item.
    STDMETHODIMP DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite *, LONG, HWND, LPCRECT) override
    {
        if (m_pItem == nullptr) return E_UNEXPECTED;
        if (m_pItem->GetType() == OT_STATIC) return OLE_E_STATIC;
        // Verbs are the object's program's: nothing here serves its class.
        if (!m_pItem->Run()) return CO_E_APPNOTFOUND;
        return m_pItem->DoVerb(iVerb, nullptr, lpmsg) ? S_OK : E_FAIL;
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB **ppEnumOleVerb) override
    {
        if (ppEnumOleVerb) *ppEnumOleVerb = nullptr;
        return OLEOBJ_E_NOVERBS;
    }
    STDMETHODIMP Update() override
    {
        if (m_pItem && m_pItem->IsRunning()) return m_pItem->UpdatePresentation() ? S_OK : E_FAIL;
        // A static item has no program that could change it, so it counts as updated. A detached
        // object falls to OLE_E_NOTRUNNING.
        return m_pItem && m_pItem->GetType() == OT_STATIC ? S_OK : OLE_E_NOTRUNNING;
    }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID *pClsid) override
    {
        if (pClsid == nullptr) return E_POINTER;
        if (m_pItem == nullptr) return E_UNEXPECTED;
        m_pItem->GetClassID(pClsid);
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR *pszUserType) override
    {
        if (pszUserType) *pszUserType = nullptr;
        // A success code that sends the caller to the registry for the name, so the null string
        // must be expected despite the success.
        return OLE_S_USEREG;
    }
    STDMETHODIMP SetExtent(DWORD dwDrawAspect, SIZEL *psizel) override
    {
        if (psizel == nullptr) return E_POINTER;
        if (m_pItem == nullptr) return E_UNEXPECTED;
        // The item records the extent first and keeps it even when the server then refuses; the
        // result returned is the server's.
        m_pItem->SetExtent(CSize(psizel->cx, psizel->cy), static_cast<DVASPECT>(dwDrawAspect));
        // A running object hears of its new size and may recompose itself.
        if (LPOLEOBJECT lpServer = m_pItem->GetServerObject()) return lpServer->SetExtent(dwDrawAspect, psizel);
        return S_OK;
    }
    STDMETHODIMP GetExtent(DWORD dwDrawAspect, SIZEL *psizel) override
    {
        if (psizel == nullptr) return E_POINTER;
        // The server's own extent wins over the recorded one, since a running object may have
        // settled on another size.
        if (LPOLEOBJECT lpServer = m_pItem ? m_pItem->GetServerObject() : nullptr) return lpServer->GetExtent(dwDrawAspect, psizel);
        return m_pItem && m_pItem->GetExtent(psizel, static_cast<DVASPECT>(dwDrawAspect)) ? S_OK : OLE_E_BLANK;
    }
    STDMETHODIMP Advise(IAdviseSink *, DWORD *pdwConnection) override
    {
        if (pdwConnection) *pdwConnection = 0;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    STDMETHODIMP Unadvise(DWORD) override { return OLE_E_NOCONNECTION; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA **ppenumAdvise) override
    {
        if (ppenumAdvise) *ppenumAdvise = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    STDMETHODIMP GetMiscStatus(DWORD dwAspect, DWORD *pdwStatus) override
    {
        if (LPOLEOBJECT lpServer = m_pItem ? m_pItem->GetServerObject() : nullptr) return lpServer->GetMiscStatus(dwAspect, pdwStatus);
        // Without a server no status bits are claimed, and the call still succeeds.
        if (pdwStatus) *pdwStatus = 0;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(tagLOGPALETTE *) override { return OLE_E_NOTRUNNING; }

    // IOleCache2: the cache holds the picture handed over; only the
    // object's program could bring a newer one.
    STDMETHODIMP Cache(FORMATETC *, DWORD, DWORD *pdwConnection) override
    {
        if (pdwConnection) *pdwConnection = 0;
        // This is a success code too; the zero connection is what tells the caller that nothing
        // was cached.
        return CACHE_S_FORMATETC_NOTSUPPORTED;
    }
    STDMETHODIMP Uncache(DWORD) override { return OLE_E_NOCONNECTION; }
    STDMETHODIMP EnumCache(IEnumSTATDATA **ppenumSTATDATA) override
    {
        if (ppenumSTATDATA) *ppenumSTATDATA = nullptr;
        return S_OK;
    }
    STDMETHODIMP InitCache(IDataObject *) override { return CACHE_E_NOCACHE_UPDATED; }
    // IOleCache::SetData and IDataObject::SetData alike: a new picture for
    // the cache; anything else would need the object's program.
    STDMETHODIMP SetData(FORMATETC *pformatetc, STGMEDIUM *pmedium, BOOL fRelease) override
    {
        if (pformatetc == nullptr || pmedium == nullptr) return E_INVALIDARG;
        if (m_pItem == nullptr) return E_UNEXPECTED;
        // The medium's tymed is compared for equality because a medium holds one kind, while the
        // tymed of a FORMATETC is a mask and is tested with & in GetData.
        if (pformatetc->cfFormat != CF_ENHMETAFILE || pmedium->tymed != TYMED_ENHMF) {
            // Other data is the running object's to take.
            LPOLEOBJECT lpServer = m_pItem->GetServerObject();
            IDataObject *pData = nullptr;
            if (lpServer == nullptr || FAILED(lpServer->QueryInterface(IID_IDataObject, reinterpret_cast<void **>(&pData)))) return OLE_E_NOTRUNNING;
            // fRelease goes along unchanged, so whether the medium changes hands is settled
            // between the caller and the server; it must not be released here as well.
            HRESULT hr = pData->SetData(pformatetc, pmedium, fRelease);
            pData->Release();
            return hr;
        }
        // The item gets a copy, so releasing the caller's medium below leaves the new picture
        // intact.
        HENHMETAFILE hCopy = CopyEnhMetaFileW(pmedium->hEnhMetaFile, nullptr);
        if (hCopy == nullptr) return DV_E_STGMEDIUM;
        m_pItem->SetPresentation(hCopy);
        // The medium is taken over only on success. On the error returns above it still belongs to
        // the caller.
        if (fRelease) ReleaseStgMedium(pmedium);
        return S_OK;
    }
    STDMETHODIMP UpdateCache(LPDATAOBJECT, DWORD, LPVOID) override
    {
        if (m_pItem == nullptr || !m_pItem->IsRunning()) return OLE_E_NOTRUNNING;
        // The data object passed in is not read: the new picture comes from the running object
        // through the item.
        return m_pItem->UpdatePresentation() ? S_OK : CACHE_E_NOCACHE_UPDATED;
    }
    STDMETHODIMP DiscardCache(DWORD) override { return S_OK; }

    // IViewObject2.
    STDMETHODIMP Draw(DWORD dwDrawAspect, LONG, void *, DVTARGETDEVICE *, HDC, HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL,
        BOOL(STDMETHODCALLTYPE *)(ULONG_PTR), ULONG_PTR) override
    {
        if (hdcDraw == nullptr || lprcBounds == nullptr) return E_INVALIDARG;
        if (m_pItem == nullptr || m_pItem->GetPresentation() == nullptr) return OLE_E_BLANK;
        (void)dwDrawAspect;
        // The picture is stretched to fill the bounds without keeping its proportions. The same
        // picture is played whatever aspect is asked for.
        return PlayEnhMetaFile(hdcDraw, m_pItem->GetPresentation(), lprcBounds) ? S_OK : E_FAIL;
    }
    STDMETHODIMP GetColorSet(DWORD, LONG, void *, DVTARGETDEVICE *, HDC, tagLOGPALETTE **ppColorSet) override
    {
        if (ppColorSet) *ppColorSet = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP Freeze(DWORD, LONG, void *, DWORD *pdwFreeze) override
    {
        if (pdwFreeze) *pdwFreeze = 0;
        return S_OK;
    }
    STDMETHODIMP Unfreeze(DWORD) override { return S_OK; }
    STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink *) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP GetAdvise(DWORD *, DWORD *, IAdviseSink **ppAdvSink) override
    {
        if (ppAdvSink) *ppAdvSink = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    // IViewObject2's form of the call; the index and target device are dropped and the IOleObject
    // form above answers.
    STDMETHODIMP GetExtent(DWORD dwDrawAspect, LONG, DVTARGETDEVICE *, LPSIZEL lpsizel) override
    {
        return GetExtent(dwDrawAspect, lpsizel);
    }

    // IDataObject: the picture and the object's data.
    STDMETHODIMP GetData(FORMATETC *pformatetcIn, STGMEDIUM *pmedium) override
    {
        // Past this check the medium is cleared at once, so a failed call leaves TYMED_NULL and
        // the caller has nothing to release.
        if (pformatetcIn == nullptr || pmedium == nullptr) return E_INVALIDARG;
        *pmedium = STGMEDIUM {};
        if (m_pItem == nullptr) return OLE_E_BLANK;
        if (pformatetcIn->cfFormat == CF_ENHMETAFILE && (pformatetcIn->tymed & TYMED_ENHMF) && m_pItem->GetPresentation()) {
            // The caller gets a metafile of its own: pUnkForRelease stays null, so
            // ReleaseStgMedium deletes the copy and not the item's picture.
            pmedium->hEnhMetaFile = CopyEnhMetaFileW(m_pItem->GetPresentation(), nullptr);
            if (pmedium->hEnhMetaFile == nullptr) return E_OUTOFMEMORY;
            pmedium->tymed = TYMED_ENHMF;
            return S_OK;
        }
        // The embedded object travels as a full copy in a new compound file in memory, so what the
        // receiver does to it never reaches the item's storage.
        if (pformatetcIn->cfFormat == AfxOleEmbedSourceFormat() && (pformatetcIn->tymed & TYMED_ISTORAGE) && m_pItem->GetStorage()) {
            LPLOCKBYTES lpLockBytes = nullptr;
            // TRUE ties the memory to the byte array, which frees it with its last reference.
            if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &lpLockBytes))) return E_OUTOFMEMORY;
            LPSTORAGE lpCopy = nullptr;
            HRESULT hr = StgCreateDocfileOnILockBytes(lpLockBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &lpCopy);
            // The new storage holds its own reference to the byte array. Releasing ours here,
            // before the result is tested, also covers a failed creation.
            lpLockBytes->Release();
            // Zero exclusions and null lists mean that all streams and substorages are copied.
            if (SUCCEEDED(hr)) hr = m_pItem->GetStorage()->CopyTo(0, nullptr, nullptr, lpCopy);
            if (SUCCEEDED(hr)) hr = lpCopy->Commit(STGC_DEFAULT);
            if (FAILED(hr)) {
                // lpCopy is still null when the creation itself failed.
                if (lpCopy) lpCopy->Release();
                return hr;
            }
            pmedium->tymed = TYMED_ISTORAGE;
            // Our only reference passes to the medium, and the caller's ReleaseStgMedium gives it
            // back.
            pmedium->pstg = lpCopy;
            return S_OK;
        }
        return DV_E_FORMATETC;
    }
    STDMETHODIMP GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC *pformatetc) override
    {
        if (pformatetc == nullptr) return E_INVALIDARG;
        if (m_pItem == nullptr) return OLE_E_BLANK;
        // These two tests mirror the ones in GetData, and EnumFormatEtc lists the same pairs. A
        // format added to one must be added to all three, or callers are promised data they cannot
        // get.
        if (pformatetc->cfFormat == CF_ENHMETAFILE && (pformatetc->tymed & TYMED_ENHMF) && m_pItem->GetPresentation()) return S_OK;
        if (pformatetc->cfFormat == AfxOleEmbedSourceFormat() && (pformatetc->tymed & TYMED_ISTORAGE) && m_pItem->GetStorage()) return S_OK;
        return DV_E_FORMATETC;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC *, FORMATETC *pformatetcOut) override
    {
        // Only the target device is cleared; the caller must take the other fields from its own
        // input, as the return code says they are the same.
        if (pformatetcOut) pformatetcOut->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    STDMETHODIMP EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC **ppenumFormatEtc) override
    {
        std::vector<FORMATETC> formats;
        // Asking for the formats that can be set, or asking a detached object, gives an empty
        // enumerator and not an error.
        if (dwDirection == DATADIR_GET && m_pItem) {
            if (m_pItem->GetPresentation()) formats.push_back({ CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF });
            if (m_pItem->GetStorage()) formats.push_back({ AfxOleEmbedSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE });
        }
        return oleimpl::MakeFormatEtcEnum(std::move(formats), ppenumFormatEtc);
    }
    STDMETHODIMP DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_NOCONNECTION; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA **) override { return OLE_E_ADVISENOTSUPPORTED; }

protected:
    // Protected, so that outside code ends an object through Release and not with delete.
    ~HeldObject() = default;

private:
    // The object itself, for those of this file only; not counted.
    static HRESULT WINAPI Self(void *pv, REFIID, void **ppv, DWORD_PTR)
    {
        *ppv = static_cast<HeldObject *>(pv);
        return S_OK;
    }

    // Not counted: the item must call AfxOleReleaseHeldObject before it goes away, or this pointer
    // dangles.
    COleClientItem *m_pItem;
    // Counted, unlike the item; Detach gives the reference back.
    IOleClientSite *m_pSite { nullptr };
};

// Tells held objects from all others by asking for the private interface; null means some other
// object or no object. Self adds no reference, so the result must not be released and is good only
// while the caller keeps pUnknown alive.
HeldObject *HeldObjectOf(IUnknown *pUnknown)
{
    void *pv = nullptr;
    if (pUnknown == nullptr || FAILED(pUnknown->QueryInterface(IID_VnHeldObject, &pv))) return nullptr;
    return static_cast<HeldObject *>(pv);
}

} // namespace

// Throws when out of memory, so the result is never null. The first reference belongs to the
// caller, who gives it back through AfxOleReleaseHeldObject.
LPOLEOBJECT AfxOleNewHeldObject(COleClientItem *pItem)
{
    auto *pObject = oleimpl::NewObject<HeldObject>(pItem);
    if (pObject == nullptr) throw std::bad_alloc();
    return pObject;
}

void AfxOleReleaseHeldObject(LPOLEOBJECT lpObject)
{
    if (lpObject == nullptr) return;
    // Others may still hold it: from now on it holds nothing of the item.
    if (HeldObject *pHeld = HeldObjectOf(lpObject)) pHeld->Detach();
    // Comes after Detach, because this may be the last reference and destroy the object.
    lpObject->Release();
}

STDAPI OleRun(LPUNKNOWN pUnknown)
{
    if (pUnknown == nullptr) return E_INVALIDARG;
    // Objects made in this process run already; a held one runs when a
    // class object here serves its class.
    HeldObject *pHeld = HeldObjectOf(pUnknown);
    if (pHeld == nullptr) return S_OK;
    COleClientItem *pItem = pHeld->Item();
    // A detached object has no item to run and gives the same error as a class that nothing here
    // serves.
    return pItem && pItem->Run() ? S_OK : CO_E_APPNOTFOUND;
}

// Only asks and never starts anything. Null is not running, an object that is not a held one
// counts as running, and a held one answers for its item, or FALSE once detached.
STDAPI_(BOOL) OleIsRunning(LPOLEOBJECT pObject)
{
    if (pObject == nullptr) return FALSE;
    HeldObject *pHeld = HeldObjectOf(pObject);
    if (pHeld == nullptr) return TRUE;
    COleClientItem *pItem = pHeld->Item();
    return pItem && pItem->IsRunning();
}
