// Server documents for containers in this process: a template server's
// class object makes a document of its template for each object asked for,
// and the document's embedded item answers as the object (its data, its
// extent, its storage). Changes, saves and the closing of the document go
// to the container's site and advise sinks.
#include "ServedDocument.h"
#include "transfer/DataTransfer.h"
#include "com/ComObject.h"
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace {

// The document recomposes itself for a new extent (its page size follows).
constexpr DWORD kRecomposeOnResize = 0x1;

class ServedObject;

// Guards the map alone. Every helper lets it go before a site, sink or document is called, because
// those calls can come back into FindServed or Forget and std::mutex can't be locked twice by one
// thread.
std::mutex g_servedMutex;
// Call with g_servedMutex held, as the constructor, FindServed and Forget do. The entries are
// plain pointers that hold no reference, so being listed here does not keep an object alive.
std::map<COleServerDoc *, ServedObject *> &Served()
{
    static std::map<COleServerDoc *, ServedObject *> s_served;
    return s_served;
}

// Returns null for a document that was never served or whose object has already let go of it; the
// pointer comes back without an added reference.
ServedObject *FindServed(COleServerDoc *pDoc)
{
    std::lock_guard<std::mutex> lock(g_servedMutex);
    auto it = Served().find(pDoc);
    return it == Served().end() ? nullptr : it->second;
}

// The COM face of one open document. It is listed under its document from construction until
// Forget, which runs once whichever side closes first. After that m_pDoc is null and the object
// may live on for its remaining references, answering calls that need the document with
// OLE_E_NOTRUNNING.
class ServedObject : public IOleObject, public IDataObject, public IPersistStorage, public oleimpl::ObjectRoot {
public:
    ServedObject(COleServerDoc *pDoc, const CLSID &clsid) : m_pDoc(pDoc), m_clsid(clsid)
    {
        std::lock_guard<std::mutex> lock(g_servedMutex);
        Served()[pDoc] = this;
    }

    BEGIN_COM_MAP(ServedObject)
        COM_INTERFACE_ENTRY_IID(IID_IOleObject, IOleObject)
        COM_INTERFACE_ENTRY_IID(IID_IDataObject, IDataObject)
        COM_INTERFACE_ENTRY_IID(IID_IPersistStorage, IPersistStorage)
        COM_INTERFACE_ENTRY_IID(IID_IPersist, IPersistStorage)
    END_COM_MAP()

    // The last reference closes the document when it is still open.
    void FinalRelease()
    {
        // Closing comes first, while the site and the sinks are still held, so that they hear
        // OnShowWindow(FALSE) and OnClose. Released earlier, they would miss both.
        CloseDocument();
        SetClientSite(nullptr);
        for (auto &sink : m_sinks) sink.second->Release();
        for (auto &sink : m_dataSinks) sink.second->Release();
        m_sinks.clear();
        m_dataSinks.clear();
    }

    // The document tells what happened to it.
    void Changed()
    {
        AddRef();  // a sink may let the object go
        for (IAdviseSink *pSink : Sinks(m_dataSinks)) {
            FORMATETC fmt = { CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF };
            // An empty medium (TYMED_NULL) says only that the data changed; a sink that wants the
            // new picture asks for it through GetData.
            STGMEDIUM none {};
            pSink->OnDataChange(&fmt, &none);
            pSink->Release();
        }
        for (IAdviseSink *pSink : Sinks(m_sinks)) {
            pSink->OnViewChange(DVASPECT_CONTENT, -1);
            pSink->Release();
        }
        Release();
    }
    void Saved()
    {
        AddRef();
        for (IAdviseSink *pSink : Sinks(m_sinks)) {
            pSink->OnSave();
            pSink->Release();
        }
        Release();
    }
    // The document closes by itself: the object holds nothing from now on.
    void Closed()
    {
        AddRef();
        Forget();
        TellClosed();
        Release();
    }
    // Asks the container to save, which by the OLE contract leads it back to Save on this object
    // with a storage of its choosing. Without a site there is nobody to ask, so the answer is
    // FALSE.
    BOOL SaveObject()
    {
        if (m_pSite == nullptr) return FALSE;
        // A local pointer with its own reference, since the container may change or clear m_pSite
        // through SetClientSite during the call.
        IOleClientSite *pSite = m_pSite;
        pSite->AddRef();
        HRESULT hr = pSite->SaveObject();
        pSite->Release();
        return SUCCEEDED(hr);
    }

    // IOleObject.
    STDMETHODIMP SetClientSite(IOleClientSite *pClientSite) override
    {
        // The new site gains its reference before the old one loses its own: when the same site is
        // set again, releasing first could destroy it.
        if (pClientSite) pClientSite->AddRef();
        if (m_pSite) m_pSite->Release();
        m_pSite = pClientSite;
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite **ppClientSite) override
    {
        if (ppClientSite == nullptr) return E_POINTER;
        *ppClientSite = m_pSite;
        // With no site set the caller gets null and still S_OK.
        if (m_pSite) m_pSite->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD dwSaveOption) override
    {
        if (m_pDoc == nullptr) return S_OK;
        AddRef();
        // Every option but OLECLOSE_NOSAVE saves a modified document without a question, so
        // OLECLOSE_PROMPTSAVE acts like OLECLOSE_SAVEIFDIRTY. The save has to come before
        // CloseDocument, which clears m_pDoc and would leave Save with nothing to write.
        if (dwSaveOption != OLECLOSE_NOSAVE && m_pDoc->IsModified()) SaveObject();
        CloseDocument();
        Release();
        return S_OK;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker *) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker **ppmk) override
    {
        if (ppmk) *ppmk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP InitFromData(IDataObject *, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject **ppDataObject) override
    {
        if (ppDataObject) *ppDataObject = nullptr;
        return E_NOTIMPL;
    }
    // Apart from discarding undo state, a verb comes down to show or hide: OLEIVERB_PRIMARY (0)
    // and OLEIVERB_SHOW (-1) give bShow TRUE, OLEIVERB_HIDE (-3) gives FALSE. Verb numbers not
    // known here also show the document.
    STDMETHODIMP DoVerb(LONG iVerb, LPMSG, IOleClientSite *, LONG, HWND, LPCRECT) override
    {
        if (m_pDoc == nullptr) return OLE_E_NOTRUNNING;
        if (iVerb == OLEIVERB_DISCARDUNDOSTATE) return S_OK;
        const BOOL bShow = iVerb != OLEIVERB_HIDE;
        m_pDoc->OnShowDocument(bShow);
        // The document is told each time, the site only when the state flips. Two OLEIVERB_SHOW
        // calls in a row give one ShowObject and one OnShowWindow(TRUE). The flag is set before
        // the site is called, so a nested DoVerb sees the new state.
        if (bShow != m_bShown) {
            m_bShown = bShow;
            if (m_pSite) {
                IOleClientSite *pSite = m_pSite;
                pSite->AddRef();
                if (bShow) pSite->ShowObject();
                pSite->OnShowWindow(bShow);
                pSite->Release();
            }
        }
        return S_OK;
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB **ppEnumOleVerb) override
    {
        if (ppEnumOleVerb) *ppEnumOleVerb = nullptr;
        // Sends the caller to the registry for the verbs; GetUserType does the same for the type
        // name.
        return OLE_S_USEREG;
    }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID *pClsid) override { return GetClassID(pClsid); }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR *pszUserType) override
    {
        if (pszUserType) *pszUserType = nullptr;
        return OLE_S_USEREG;
    }
    STDMETHODIMP SetExtent(DWORD dwDrawAspect, SIZEL *psizel) override
    {
        if (psizel == nullptr) return E_POINTER;
        COleServerItem *pItem = Item();
        if (pItem == nullptr) return OLE_E_NOTRUNNING;
        // Sinks hear of the new size only when the item accepts it; a refusal returns E_FAIL and
        // tells nobody.
        if (!pItem->OnSetExtent(static_cast<DVASPECT>(dwDrawAspect), CSize(psizel->cx, psizel->cy))) return E_FAIL;
        Changed();
        return S_OK;
    }
    STDMETHODIMP GetExtent(DWORD dwDrawAspect, SIZEL *psizel) override
    {
        if (psizel == nullptr) return E_POINTER;
        COleServerItem *pItem = Item();
        if (pItem == nullptr) return OLE_E_NOTRUNNING;
        CSize size;
        if (!pItem->OnGetExtent(static_cast<DVASPECT>(dwDrawAspect), size)) return OLE_E_BLANK;
        *psizel = { size.cx, size.cy };
        return S_OK;
    }
    STDMETHODIMP Advise(IAdviseSink *pAdvSink, DWORD *pdwConnection) override { return AddSink(m_sinks, pAdvSink, pdwConnection); }
    STDMETHODIMP Unadvise(DWORD dwConnection) override { return RemoveSink(m_sinks, dwConnection); }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA **ppenumAdvise) override
    {
        if (ppenumAdvise) *ppenumAdvise = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD *pdwStatus) override
    {
        if (pdwStatus == nullptr) return E_POINTER;
        *pdwStatus = kRecomposeOnResize;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(tagLOGPALETTE *) override { return S_OK; }

    // IDataObject: the embedded item's pictures and data, drawn when asked.
    STDMETHODIMP GetData(FORMATETC *pformatetcIn, STGMEDIUM *pmedium) override
    {
        if (pformatetcIn == nullptr || pmedium == nullptr) return E_INVALIDARG;
        *pmedium = STGMEDIUM {};
        COleServerItem *pItem = Item();
        if (pItem == nullptr) return OLE_E_NOTRUNNING;
        const CLIPFORMAT cf = pformatetcIn->cfFormat;
        // tymed is a set of bits, so the caller may accept several media at once: TYMED_ENHMF |
        // TYMED_HGLOBAL still matches here. A known format asked for only in another medium falls
        // through to DV_E_FORMATETC.
        if (cf == CF_ENHMETAFILE && (pformatetcIn->tymed & TYMED_ENHMF)) {
            pmedium->hEnhMetaFile = pItem->GetEnhMetaFile();
            if (pmedium->hEnhMetaFile == nullptr) return E_FAIL;
            // The medium type is set only once there is a handle, so a failed call leaves the
            // medium empty. pUnkForRelease stays null, which makes the caller the one to free the
            // handle with ReleaseStgMedium.
            pmedium->tymed = TYMED_ENHMF;
            return S_OK;
        }
        if (cf == CF_METAFILEPICT && (pformatetcIn->tymed & TYMED_MFPICT)) {
            pmedium->hMetaFilePict = pItem->GetMetafilePictData();
            if (pmedium->hMetaFilePict == nullptr) return E_FAIL;
            pmedium->tymed = TYMED_MFPICT;
            return S_OK;
        }
        if (cf == CF_DIB && (pformatetcIn->tymed & TYMED_HGLOBAL)) {
            pmedium->hGlobal = pItem->GetDibData();
            if (pmedium->hGlobal == nullptr) return E_FAIL;
            pmedium->tymed = TYMED_HGLOBAL;
            return S_OK;
        }
        if (cf == AfxOleEmbedSourceFormat() && (pformatetcIn->tymed & TYMED_ISTORAGE)) {
            // An MFC exception must not cross the COM boundary, so it ends here as a failure code.
            try {
                return pItem->GetEmbedSourceData(pmedium) ? S_OK : E_FAIL;
            } catch (CException *e) {
                e->Delete();
                return E_FAIL;
            }
        }
        return DV_E_FORMATETC;
    }
    STDMETHODIMP GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC *pformatetc) override
    {
        if (pformatetc == nullptr) return E_INVALIDARG;
        // Once the document is closed Formats() is empty, and every query gets DV_E_FORMATETC.
        for (const FORMATETC &offered : Formats())
            if (oleimpl::FormatServes(offered, *pformatetc)) return S_OK;
        return DV_E_FORMATETC;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC *, FORMATETC *pformatetcOut) override
    {
        if (pformatetcOut) pformatetcOut->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    STDMETHODIMP SetData(FORMATETC *, STGMEDIUM *, BOOL) override { return DV_E_FORMATETC; }
    STDMETHODIMP EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC **ppenumFormatEtc) override
    {
        // Nothing can be set, as SetData refuses everything, so DATADIR_SET gets an empty list.
        return oleimpl::MakeFormatEtcEnum(dwDirection == DATADIR_GET ? Formats() : std::vector<FORMATETC> {}, ppenumFormatEtc);
    }
    STDMETHODIMP DAdvise(FORMATETC *, DWORD, IAdviseSink *pAdvSink, DWORD *pdwConnection) override
    {
        return AddSink(m_dataSinks, pAdvSink, pdwConnection);
    }
    STDMETHODIMP DUnadvise(DWORD dwConnection) override { return RemoveSink(m_dataSinks, dwConnection); }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA **ppenumAdvise) override
    {
        if (ppenumAdvise) *ppenumAdvise = nullptr;
        return E_NOTIMPL;
    }

    // IPersistStorage: the document read from and written into the
    // container's storage as into a file of its own.
    STDMETHODIMP GetClassID(CLSID *pClassID) override
    {
        if (pClassID == nullptr) return E_POINTER;
        *pClassID = m_clsid;
        return S_OK;
    }
    // A closed document counts as clean, so the container has no reason to save it.
    STDMETHODIMP IsDirty() override { return m_pDoc && m_pDoc->IsModified() ? S_OK : S_FALSE; }
    STDMETHODIMP InitNew(IStorage *pStg) override
    {
        if (pStg == nullptr) return E_INVALIDARG;
        // The storage is neither written nor kept: the new document already got its contents from
        // OnNewDocument in the factory.
        return m_pDoc ? S_OK : OLE_E_NOTRUNNING;
    }
    STDMETHODIMP Load(IStorage *pStg) override
    {
        if (pStg == nullptr) return E_INVALIDARG;
        if (m_pDoc == nullptr) return OLE_E_NOTRUNNING;
        return WithStorage(pStg, [&] { m_pDoc->LoadFromStorage(); }) ? S_OK : STG_E_READFAULT;
    }
    STDMETHODIMP Save(IStorage *pStgSave, BOOL) override
    {
        if (pStgSave == nullptr) return E_INVALIDARG;
        if (m_pDoc == nullptr) return OLE_E_NOTRUNNING;
        // The class id marks the storage with the server that can load it again; if it can't be
        // written, the document is not written either.
        HRESULT hr = WriteClassStg(pStgSave, m_clsid);
        if (FAILED(hr)) return hr;
        if (!WithStorage(pStgSave, [&] { m_pDoc->SaveToStorage(nullptr); })) return STG_E_WRITEFAULT;
        // Reached only after a complete write. A failed one leaves the document modified, so
        // IsDirty still reports it and Close still tries to save.
        m_pDoc->SetModifiedFlag(FALSE);
        return S_OK;
    }
    STDMETHODIMP SaveCompleted(IStorage *) override { return S_OK; }
    // Nothing to let go: WithStorage puts the document's own storage back before Load or Save
    // returns, so the container's is not held between calls.
    STDMETHODIMP HandsOffStorage() override { return S_OK; }

protected:
    ~ServedObject() = default;

private:
    typedef std::vector<std::pair<DWORD, IAdviseSink *>> SinkList;

    COleServerItem *Item() { return m_pDoc ? m_pDoc->GetEmbeddedItem() : nullptr; }

    // Keep this list in step with the branches of GetData: QueryGetData and EnumFormatEtc promise
    // what is listed here, and GetData has to deliver it.
    std::vector<FORMATETC> Formats() const
    {
        if (m_pDoc == nullptr) return {};
        return { { CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF },
            { CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT }, { CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL },
            { AfxOleEmbedSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE } };
    }

    // The document's own storage stands aside while it uses the one given.
    template <class F> bool WithStorage(IStorage *pStg, F work)
    {
        // No reference is added for the swap, as the caller's storage outlasts the call. The old
        // pointer goes back after a CException too, which is turned into false.
        LPSTORAGE lpOld = m_pDoc->m_lpRootStg;
        m_pDoc->m_lpRootStg = pStg;
        bool ok = true;
        try {
            work();
        } catch (CException *e) {
            e->Delete();
            ok = false;
        }
        m_pDoc->m_lpRootStg = lpOld;
        return ok;
    }

    HRESULT AddSink(SinkList &list, IAdviseSink *pSink, DWORD *pdwConnection)
    {
        if (pSink == nullptr || pdwConnection == nullptr) return E_INVALIDARG;
        pSink->AddRef();
        // One counter numbers both lists, starting at 1. If Advise gets 1 and DAdvise gets 2,
        // Unadvise(2) finds nothing in m_sinks and returns OLE_E_NOCONNECTION instead of removing
        // a data sink.
        list.emplace_back(++m_nextConnection, pSink);
        *pdwConnection = m_nextConnection;
        return S_OK;
    }
    HRESULT RemoveSink(SinkList &list, DWORD dwConnection)
    {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->first == dwConnection) {
                IAdviseSink *pSink = it->second;
                // The entry leaves the list before Release, which may run the sink's own code and
                // come back into this object.
                list.erase(it);
                pSink->Release();
                return S_OK;
            }
        return OLE_E_NOCONNECTION;
    }
    // The sinks as they are now, each with a reference: a sink may unadvise
    // while being told.
    static std::vector<IAdviseSink *> Sinks(const SinkList &list)
    {
        std::vector<IAdviseSink *> sinks;
        for (const auto &sink : list) {
            sink.second->AddRef();
            sinks.push_back(sink.second);
        }
        return sinks;
    }

    void Forget()
    {
        std::lock_guard<std::mutex> lock(g_servedMutex);
        auto it = Served().find(m_pDoc);
        // Erases only this object's own entry. When m_pDoc is already null the lookup finds
        // nothing, so a repeated call does no harm.
        if (it != Served().end() && it->second == this) Served().erase(it);
        m_pDoc = nullptr;
    }
    void TellClosed()
    {
        // Doesn't use the document, so it can run after Forget. The window notice goes out only if
        // the site was last told the document is shown, and clearing the flag first keeps it from
        // being sent twice.
        if (m_bShown && m_pSite) {
            m_bShown = FALSE;
            IOleClientSite *pSite = m_pSite;
            pSite->AddRef();
            pSite->OnShowWindow(FALSE);
            pSite->Release();
        }
        for (IAdviseSink *pSink : Sinks(m_sinks)) {
            pSink->OnClose();
            pSink->Release();
        }
    }
    void CloseDocument()
    {
        // Kept locally because Forget clears m_pDoc. Forget comes before OnCloseDocument so that
        // an AfxOleServedClosed call during the closing finds no object, and the sinks get OnClose
        // once.
        COleServerDoc *pDoc = m_pDoc;
        if (pDoc == nullptr) return;
        AddRef();
        Forget();
        TellClosed();
        pDoc->OnCloseDocument();
        Release();
    }

    // Null once the document is closed or has closed itself; code that uses it checks first.
    COleServerDoc *m_pDoc;
    CLSID m_clsid;
    IOleClientSite *m_pSite { nullptr };
    SinkList m_sinks;
    SinkList m_dataSinks;
    DWORD m_nextConnection { 0 };
    // The state last reported to the site, not a question to the document's window.
    BOOL m_bShown { FALSE };
};

class TemplateFactory : public IClassFactory, public oleimpl::ObjectRoot {
public:
    explicit TemplateFactory(COleTemplateServer *pServer) : m_pServer(pServer) {}

    BEGIN_COM_MAP(TemplateFactory)
        COM_INTERFACE_ENTRY_IID(IID_IClassFactory, IClassFactory)
    END_COM_MAP()

    void Forget() { m_pServer = nullptr; }

    STDMETHODIMP CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppvObject) override
    {
        if (ppvObject == nullptr) return E_POINTER;
        *ppvObject = nullptr;
        if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
        // The template is looked up for each object, so a factory still held after Forget answers
        // CO_E_APPNOTFOUND instead of using a server that is gone.
        CDocTemplate *pTemplate = m_pServer ? m_pServer->GetDocTemplate() : nullptr;
        if (pTemplate == nullptr) return CO_E_APPNOTFOUND;
        CDocument *pNew = pTemplate->CreateNewDocument();
        // Only a COleServerDoc has an embedded item to serve; a template that makes another kind
        // of document has it deleted again before it is opened.
        auto *pDoc = dynamic_cast<COleServerDoc *>(pNew);
        if (pDoc == nullptr) {
            delete pNew;
            return E_NOINTERFACE;
        }
        // Its container keeps it: no frame of its own, no question on closing.
        pDoc->m_bEmbedded = TRUE;
        BOOL bNew = FALSE;
        try {
            bNew = pDoc->OnNewDocument();
        } catch (CException *e) {
            e->Delete();
        }
        // bNew is still FALSE after an exception, so a refusal and a throw both end here, with the
        // document deleted before any object knows it.
        if (!bNew) {
            delete pDoc;
            return E_FAIL;
        }
        auto *pObject = oleimpl::NewObject<ServedObject>(pDoc, m_pServer->GetClassID());
        if (pObject == nullptr) {
            pDoc->OnCloseDocument();
            return E_OUTOFMEMORY;
        }
        // The new object starts with one reference. If the interface is found the count goes to 2
        // and the Release below leaves the caller's 1; if not, it drops from 1 to 0 and
        // FinalRelease closes the document.
        HRESULT hr = pObject->QueryInterface(riid, ppvObject);
        pObject->Release();  // the caller's reference, or none: the document closes
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

protected:
    ~TemplateFactory() = default;

private:
    // Not owned; AfxOleForgetTemplateFactory clears it while clients may still hold the factory.
    COleTemplateServer *m_pServer;
};

} // namespace

// The caller receives the factory's first reference and has to release it. Running out of memory
// throws instead of returning null.
IClassFactory *AfxOleNewTemplateFactory(COleTemplateServer *pServer)
{
    auto *pFactory = oleimpl::NewObject<TemplateFactory>(pServer);
    if (pFactory == nullptr) throw std::bad_alloc();
    return pFactory;
}

void AfxOleForgetTemplateFactory(IClassFactory *pFactory)
{
    // The cast is unchecked, so pass only a factory made by AfxOleNewTemplateFactory; null is
    // ignored.
    if (pFactory) static_cast<TemplateFactory *>(pFactory)->Forget();
}

// Does nothing for a document that isn't served, so the caller needn't know whether it has a
// container here. The saved and closed notices below work the same way.
void AfxOleServedChanged(COleServerDoc *pDoc)
{
    if (ServedObject *pObject = FindServed(pDoc)) pObject->Changed();
}

void AfxOleServedSaved(COleServerDoc *pDoc)
{
    if (ServedObject *pObject = FindServed(pDoc)) pObject->Saved();
}

void AfxOleServedClosed(COleServerDoc *pDoc)
{
    if (ServedObject *pObject = FindServed(pDoc)) pObject->Closed();
}

// FALSE covers three cases alike: the document isn't served, its object has no site, or the
// container's save failed.
BOOL AfxOleServedSaveObject(COleServerDoc *pDoc)
{
    ServedObject *pObject = FindServed(pDoc);
    return pObject ? pObject->SaveObject() : FALSE;
}
