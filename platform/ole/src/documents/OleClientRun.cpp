// COleClientItem with a running object: made by class or run from the
// item's storage through the class object registered in this process. The
// object talks back through the item's site: it shows and hides, changes,
// asks to be saved into the item's storage and closes.
#include "transfer/HeldObject.h"
#include "com/ComObject.h"
#include <new>

// Ties a container item to a live OLE object and keeps the item's storage, picture and state in
// step with it. CreateNewItem and Run each obtain an object, initialise or load it from a storage
// and hand it to AttachServer, which gives it a site and an advise connection. From then on the
// object's callbacks reach the item through the site for as long as the site's back pointer is
// set. SaveServer and UpdatePresentation pull data from the object into the item. Close and the
// object's own close notice both end in DetachServer, which must cope with being reached twice.
class COleItemSite : public IOleClientSite, public IAdviseSink, public oleimpl::ObjectRoot {
public:
    explicit COleItemSite(COleClientItem *pItem) : m_pItem(pItem) {}

    BEGIN_COM_MAP(COleItemSite)
        COM_INTERFACE_ENTRY_IID(IID_IOleClientSite, IOleClientSite)
        COM_INTERFACE_ENTRY_IID(IID_IAdviseSink, IAdviseSink)
    END_COM_MAP()

    void Detach() { m_pItem = nullptr; }

    // IOleClientSite.
    STDMETHODIMP SaveObject() override
    {
        if (m_pItem == nullptr) return E_UNEXPECTED;
        // The save is reported to the item only after SaveServer has written and committed the
        // storage; a failure reaches the object as a write fault, so it can keep its changes.
        if (!m_pItem->SaveServer()) return STG_E_WRITEFAULT;
        m_pItem->OnChange(OLE_SAVED, 0);
        return S_OK;
    }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker **ppmk) override
    {
        if (ppmk) *ppmk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer **ppContainer) override
    {
        if (ppContainer) *ppContainer = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL fShow) override
    {
        if (m_pItem) m_pItem->OnServerShow(fShow);
        return S_OK;
    }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IAdviseSink.
    void STDMETHODCALLTYPE OnDataChange(FORMATETC *, STGMEDIUM *) override
    {
        if (m_pItem) m_pItem->OnServerDataChange();
    }
    void STDMETHODCALLTYPE OnViewChange(DWORD, LONG) override
    {
        if (m_pItem) m_pItem->OnServerDataChange();
    }
    void STDMETHODCALLTYPE OnRename(IMoniker *) override {}
    void STDMETHODCALLTYPE OnSave() override
    {
        if (m_pItem) m_pItem->OnServerSaved();
    }
    void STDMETHODCALLTYPE OnClose() override
    {
        if (m_pItem) m_pItem->OnServerClosed();
    }

protected:
    ~COleItemSite() = default;

private:
    // Not a counted reference. The object may hold the site longer than the item does, so Detach
    // sets this to null and the callbacks then fail or do nothing instead of reaching a dead item.
    COleClientItem *m_pItem;
};

// The result is the IUnknown of the IOleClientSite base. The class has a second IUnknown under
// IAdviseSink, so the casts in SiteOf, SinkOf and AfxOleReleaseItemSite hold only for a pointer
// made this way.
IUnknown *AfxOleNewItemSite(COleClientItem *pItem)
{
    auto *pSite = oleimpl::NewObject<COleItemSite>(pItem);
    if (pSite == nullptr) throw std::bad_alloc();
    return static_cast<IOleClientSite *>(pSite);
}

void AfxOleReleaseItemSite(IUnknown *pSite)
{
    if (pSite == nullptr) return;
    // The back pointer is cut before the reference goes, because Release does not destroy the site
    // while the object still holds it.
    static_cast<COleItemSite *>(static_cast<IOleClientSite *>(pSite))->Detach();
    pSite->Release();
}

namespace {

IOleClientSite *SiteOf(IUnknown *pSite) { return static_cast<IOleClientSite *>(pSite); }

// The two interfaces are separate bases at different addresses, so the pointer goes down to the
// whole site first and then up to the sink; a direct cast would give the wrong table.
IAdviseSink *SinkOf(IUnknown *pSite)
{
    return static_cast<IAdviseSink *>(static_cast<COleItemSite *>(static_cast<IOleClientSite *>(pSite)));
}

} // namespace

// Takes a reference of its own, so callers still release theirs. m_lpServer is overwritten without
// a release, so no object may be attached on entry. An existing site is used again.
BOOL COleClientItem::AttachServer(LPOLEOBJECT lpServer)
{
    if (m_lpSite == nullptr) m_lpSite = AfxOleNewItemSite(this);
    lpServer->AddRef();
    m_lpServer = lpServer;
    lpServer->SetClientSite(SiteOf(m_lpSite));
    // Zero stands for no connection. A refused Advise does not stop the item from running;
    // DisconnectServer then skips Unadvise.
    if (FAILED(lpServer->Advise(SinkOf(m_lpSite), &m_dwAdvise))) m_dwAdvise = 0;
    if (m_lpObject == nullptr) m_lpObject = AfxOleNewHeldObject(this);
    return TRUE;
}

// Cuts the object's ways back to the item but keeps the reference; DetachServer gives that up
// afterwards.
void COleClientItem::DisconnectServer()
{
    if (m_lpServer == nullptr) return;
    if (m_dwAdvise != 0) m_lpServer->Unadvise(m_dwAdvise);
    m_dwAdvise = 0;
    m_lpServer->SetClientSite(nullptr);
}

void COleClientItem::DetachServer()
{
    DisconnectServer();
    LPOLEOBJECT lpServer = m_lpServer;
    // Cleared before Release, so that a call arriving during the release finds no object, and a
    // second DetachServer does nothing.
    m_lpServer = nullptr;
    if (lpServer) lpServer->Release();
}

// Builds the object and its storage in locals and touches the item only at FreeItem. A failure
// before that point leaves the item with what it had.
BOOL COleClientItem::CreateNewItem(REFCLSID clsid, OLERENDER, CLIPFORMAT, LPFORMATETC)
{
    LPOLEOBJECT lpServer = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IOleObject, reinterpret_cast<void **>(&lpServer))) || lpServer == nullptr)
        return FALSE;
    LPPERSISTSTORAGE lpPersist = nullptr;
    LPSTORAGE lpStorage = nullptr;
    LPLOCKBYTES lpLockBytes = nullptr;
    HRESULT hr = lpServer->QueryInterface(IID_IPersistStorage, reinterpret_cast<void **>(&lpPersist));
    // Each step runs only if the one before succeeded, so hr carries the first failure down to the
    // single check below. TRUE lets the memory go together with the lock bytes.
    if (SUCCEEDED(hr)) hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &lpLockBytes);
    if (SUCCEEDED(hr)) hr = StgCreateDocfileOnILockBytes(lpLockBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &lpStorage);
    // The storage holds its own reference to the lock bytes, so this one can go whether or not the
    // storage was made.
    if (lpLockBytes) lpLockBytes->Release();
    if (SUCCEEDED(hr)) hr = WriteClassStg(lpStorage, clsid);
    if (SUCCEEDED(hr)) hr = lpPersist->InitNew(lpStorage);
    if (lpPersist) lpPersist->Release();
    if (FAILED(hr)) {
        if (lpStorage) lpStorage->Release();
        lpServer->Close(OLECLOSE_NOSAVE);
        lpServer->Release();
        return FALSE;
    }
    FreeItem();
    m_lpStorage = lpStorage;
    m_clsid = clsid;
    m_nItemType = OT_EMBEDDED;
    m_nItemState = loadedState;
    AttachServer(lpServer);
    // AttachServer took its own reference; this gives back the one from CoCreateInstance.
    lpServer->Release();
    // The new object's first state goes into its storage at once, so that
    // it can run from there even if it is closed unchanged.
    if (!SaveServer()) {
        // The earlier contents went with the first FreeItem, so a failure here does not bring them
        // back.
        FreeItem();
        return FALSE;
    }
    m_bModified = TRUE;
    return TRUE;
}

// Does nothing when an object is already attached, so callers such as DoVerb can call it each
// time.
BOOL COleClientItem::Run()
{
    if (m_lpServer) return TRUE;
    // Loading needs a storage and a class to create; empty and static items are turned away before
    // anything is created.
    if (m_nItemState == emptyState || m_nItemType == OT_STATIC || m_lpStorage == nullptr || m_clsid == CLSID_NULL) return FALSE;
    LPOLEOBJECT lpServer = nullptr;
    if (FAILED(CoCreateInstance(m_clsid, nullptr, CLSCTX_ALL, IID_IOleObject, reinterpret_cast<void **>(&lpServer))) || lpServer == nullptr)
        return FALSE;
    LPPERSISTSTORAGE lpPersist = nullptr;
    HRESULT hr = lpServer->QueryInterface(IID_IPersistStorage, reinterpret_cast<void **>(&lpPersist));
    if (SUCCEEDED(hr)) {
        hr = lpPersist->Load(m_lpStorage);
        lpPersist->Release();
    }
    if (FAILED(hr)) {
        // Its data does not load: the item keeps what it holds.
        lpServer->Close(OLECLOSE_NOSAVE);
        lpServer->Release();
        return FALSE;
    }
    AttachServer(lpServer);
    lpServer->Release();
    return TRUE;
}

BOOL COleClientItem::DoVerb(LONG nVerb, CView *, LPMSG lpMsg)
{
    if (!Run()) return FALSE;
    LPOLEOBJECT lpServer = m_lpServer;
    // The verb may make the object close, which leads through OnServerClosed to DetachServer and
    // drops the item's reference. This one keeps the pointer valid until the call returns.
    lpServer->AddRef();
    HRESULT hr = lpServer->DoVerb(nVerb, lpMsg, SiteOf(m_lpSite), 0, nullptr, nullptr);
    lpServer->Release();
    return SUCCEEDED(hr);
}

void COleClientItem::Close(OLECLOSE dwCloseOption)
{
    if (m_lpServer) {
        // The object may say it closed while it closes, which lets the
        // item's reference go: a reference of this call's own keeps it
        // alive until it returns.
        CComPtr<IOleObject> server(m_lpServer);
        // The site is still attached here, so an object that wants to save while closing can reach
        // SaveObject. Detaching first would cut that off.
        server->Close(dwCloseOption);
    }
    // An object that did not say it closed is let go of all the same.
    DetachServer();
    if (m_nItemState != emptyState) m_nItemState = loadedState;
}

// Needs both the object and the storage. The object writes first, is then told with a null storage
// that it may go on using the same one, and only then is the storage committed.
BOOL COleClientItem::SaveServer()
{
    if (m_lpServer == nullptr || m_lpStorage == nullptr) return FALSE;
    LPPERSISTSTORAGE lpPersist = nullptr;
    HRESULT hr = m_lpServer->QueryInterface(IID_IPersistStorage, reinterpret_cast<void **>(&lpPersist));
    if (FAILED(hr)) return FALSE;
    hr = lpPersist->Save(m_lpStorage, TRUE);
    if (SUCCEEDED(hr)) lpPersist->SaveCompleted(nullptr);
    lpPersist->Release();
    if (SUCCEEDED(hr)) hr = m_lpStorage->Commit(STGC_DEFAULT);
    if (FAILED(hr)) return FALSE;
    // The result is not checked: the data is already committed, and an object that gives no
    // picture still counts as saved.
    UpdatePresentation();
    m_bModified = TRUE;
    return TRUE;
}

// The extent and the picture are taken separately, so the extent can change even when FALSE is
// returned for want of a picture. The old picture stays until a new one is in hand.
BOOL COleClientItem::UpdatePresentation()
{
    if (m_lpServer == nullptr) return FALSE;
    SIZEL extent {};
    if (SUCCEEDED(m_lpServer->GetExtent(DVASPECT_CONTENT, &extent)) && extent.cx > 0 && extent.cy > 0)
        m_sizeExtent = CSize(extent.cx, extent.cy);
    IDataObject *pData = nullptr;
    if (FAILED(m_lpServer->QueryInterface(IID_IDataObject, reinterpret_cast<void **>(&pData))) || pData == nullptr) return FALSE;
    FORMATETC fmt = { CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF };
    STGMEDIUM medium {};
    HENHMETAFILE hPicture = nullptr;
    if (SUCCEEDED(pData->GetData(&fmt, &medium))) {
        // ReleaseStgMedium frees the object's metafile, so the item keeps a copy.
        if (medium.tymed == TYMED_ENHMF) hPicture = CopyEnhMetaFileW(medium.hEnhMetaFile, nullptr);
        ReleaseStgMedium(&medium);
    }
    pData->Release();
    if (hPicture == nullptr) return FALSE;
    if (m_hPresentation) DeleteEnhMetaFile(m_hPresentation);
    m_hPresentation = hPicture;
    return TRUE;
}

void COleClientItem::OnServerShow(BOOL bShow)
{
    if (m_nItemState == emptyState) return;
    const ItemState state = bShow ? openState : loadedState;
    // A repeated notice is dropped here, so OnChange hears of real changes of state alone: showing
    // a loaded item reports openState once, and showing it again reports nothing.
    if (state == m_nItemState) return;
    m_nItemState = state;
    OnChange(OLE_CHANGED_STATE, static_cast<DWORD>(state));
}

void COleClientItem::OnServerDataChange()
{
    UpdatePresentation();
    m_bModified = TRUE;
    OnChange(OLE_CHANGED, DVASPECT_CONTENT);
}

void COleClientItem::OnServerSaved() { UpdatePresentation(); }

void COleClientItem::OnServerClosed()
{
    // A close notice that comes after the object was detached ends here, so OLE_CLOSED is not sent
    // again.
    if (m_lpServer == nullptr) return;
    // The change of state is reported while the object is still attached, and OLE_CLOSED after it
    // is gone. Handlers of the two notices see the item in different conditions.
    if (m_nItemState == openState || m_nItemState == activeState || m_nItemState == activeUIState) {
        m_nItemState = loadedState;
        OnChange(OLE_CHANGED_STATE, static_cast<DWORD>(loadedState));
    }
    DetachServer();
    OnChange(OLE_CLOSED, 0);
}
