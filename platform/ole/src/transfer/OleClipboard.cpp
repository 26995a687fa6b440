// The clipboard of the process: Win32 formats and handles, or a data object
// put there with OleSetClipboard; each side reads what the other put.
#include "com/ComInternal.h"
#include "com/ComObject.h"
#include "DataTransfer.h"
#include "DesktopClipboard.h"
#include "GlobalMemory.h"
#include <algorithm>
#include <atomic>
#include <errhandlingapi.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

// The drawing layer frees GDI objects and metafiles (see StgMedium.cpp).
BOOL DeleteObject(HGDIOBJ ho) __attribute__((weak));
BOOL DeleteMetaFile(HMETAFILE hmf) __attribute__((weak));
BOOL DeleteEnhMetaFile(HENHMETAFILE hmf) __attribute__((weak));

namespace oleimpl {

namespace {

// The medium a clipboard format travels on.
DWORD TymedOf(UINT format)
{
    switch (format) {
    case CF_BITMAP: case CF_DSPBITMAP: case CF_PALETTE: return TYMED_GDI;
    case CF_ENHMETAFILE: case CF_DSPENHMETAFILE: return TYMED_ENHMF;
    case CF_METAFILEPICT: case CF_DSPMETAFILEPICT: return TYMED_MFPICT;
    default:
        if (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST) return TYMED_GDI;
        return TYMED_HGLOBAL;
    }
}

// Frees a handle the clipboard owns, by the kind its format says.
void FreeClipboardHandle(UINT format, HANDLE h)
{
    if (h == nullptr) return;
    if (format == CF_OWNERDISPLAY || (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST)) return;
    STGMEDIUM medium {};
    medium.tymed = TymedOf(format);
    medium.hGlobal = h;
    ReleaseStgMedium(&medium);
}

// Handles by format, owned until the store goes: what SetClipboardData
// puts on the clipboard and what a flushed data object leaves there. Its
// data object face serves OleGetClipboard.
class ClipboardStore : public IDataObject, public ObjectRoot {
public:
    BEGIN_COM_MAP(ClipboardStore)
        COM_INTERFACE_ENTRY_IID(IID_IDataObject, IDataObject)
    END_COM_MAP()

    struct Entry {
        UINT format;
        HANDLE h;  // null: offered for delayed rendering
    };

    ~ClipboardStore()
    {
        for (Entry &e : m_entries) FreeClipboardHandle(e.format, e.h);
    }

    // Under the clipboard's lock.
    void Set(UINT format, HANDLE h)
    {
        for (Entry &e : m_entries) {
            if (e.format == format) {
                if (e.h != h) FreeClipboardHandle(format, e.h);
                e.h = h;
                return;
            }
        }
        m_entries.push_back({ format, h });
    }
    const Entry *Find(UINT format) const
    {
        for (const Entry &e : m_entries)
            if (e.format == format) return &e;
        return nullptr;
    }
    const std::vector<Entry> &Entries() const { return m_entries; }

    STDMETHODIMP GetData(FORMATETC *pformatetcIn, STGMEDIUM *pmedium) override;
    STDMETHODIMP GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC *pformatetc) override
    {
        if (pformatetc == nullptr) return E_INVALIDARG;
        return Serves(*pformatetc) ? S_OK : DV_E_FORMATETC;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC *, FORMATETC *pformatetcOut) override
    {
        if (pformatetcOut) pformatetcOut->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    STDMETHODIMP SetData(FORMATETC *, STGMEDIUM *, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC **ppenum) override;
    STDMETHODIMP DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA **) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    bool Serves(const FORMATETC &asked) const;

    std::vector<Entry> m_entries;
};

struct ClipboardState {
    std::mutex mutex;
    // What the clipboard holds: a store of handles, or a data object.
    ClipboardStore *pStore = nullptr;
    IDataObject *pDataObject = nullptr;
    // Handles rendered from the data object for GetClipboardData, kept
    // until the clipboard changes.
    std::map<UINT, STGMEDIUM> rendered;
    HWND hwndOwner = nullptr;
    bool bOpen = false;
    std::thread::id openThread;
    HWND hwndOpen = nullptr;
    UINT renderingFormat = 0;
    std::atomic<VN_CLIPBOARD_RENDER_HOOK> pfnRenderHook { nullptr };
    // The desktop's side: what is here was offered there (bPublished), or
    // is what another program offers there (bForeign, as of generation);
    // bChanged: the opener changed what is here, offered at CloseClipboard.
    bool bPublished = false;
    bool bForeign = false;
    bool bChanged = false;
    unsigned generation = 0;
};

ClipboardState &Clipboard()
{
    static ClipboardState *s_state = new ClipboardState;
    return *s_state;
}

bool OpenedHere(const ClipboardState &cb) { return cb.bOpen && cb.openThread == std::this_thread::get_id(); }

// Empties the clipboard under its lock; returns what must be released
// without it (the owner's objects may run code of their own).
struct Leftovers {
    IUnknown *pOld = nullptr;
    std::map<UINT, STGMEDIUM> rendered;
    bool bRevoke = false;  // the desktop was offered the old contents
    void Release()
    {
        if (bRevoke) DesktopRevoke();
        bRevoke = false;
        for (auto &[format, medium] : rendered) ReleaseStgMedium(&medium);
        rendered.clear();
        if (pOld) pOld->Release();
        pOld = nullptr;
    }
};

Leftovers TakeContents(ClipboardState &cb)
{
    Leftovers left;
    if (cb.pStore) left.pOld = static_cast<IDataObject *>(cb.pStore);
    else if (cb.pDataObject) left.pOld = cb.pDataObject;
    cb.pStore = nullptr;
    cb.pDataObject = nullptr;
    left.rendered.swap(cb.rendered);
    left.bRevoke = cb.bPublished;
    cb.bForeign = false;
    cb.bPublished = false;
    return left;
}

// When another program has taken the desktop's clipboard, what it holds
// becomes the clipboard here. Called without the lock, on any thread (only
// the user-interface thread sees the desktop).
void SyncWithDesktop()
{
    if (!DesktopUsable()) return;
    ClipboardState &cb = Clipboard();
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        // What never reached the desktop stays the process's own, and so
        // do changes not yet offered.
        if (cb.bChanged || (!cb.bForeign && !cb.bPublished && (cb.pStore || cb.pDataObject))) return;
    }
    if (DesktopHoldsOurs()) return;
    unsigned generation = DesktopGeneration();
    IDataObject *pDesktop = DesktopDataObject();
    Leftovers left;
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        if (!(cb.bForeign && cb.generation == generation) && !cb.bChanged) {
            left = TakeContents(cb);
            cb.pDataObject = pDesktop;
            pDesktop = nullptr;
            cb.hwndOwner = nullptr;
            cb.bForeign = true;
            cb.generation = generation;
        }
    }
    left.Release();
    if (pDesktop) pDesktop->Release();
}

// Offers what the clipboard holds now on the desktop's clipboard.
void PublishToDesktop()
{
    if (!DesktopUsable()) return;
    ClipboardState &cb = Clipboard();
    IDataObject *pData = nullptr;
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        pData = cb.pStore ? static_cast<IDataObject *>(cb.pStore) : cb.pDataObject;
        if (pData) pData->AddRef();
    }
    bool bPublished = DesktopPublish(pData);
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        IDataObject *pNow = cb.pStore ? static_cast<IDataObject *>(cb.pStore) : cb.pDataObject;
        if (pNow == pData) cb.bPublished = bPublished;
    }
    if (pData) pData->Release();
}

bool ClipboardStore::Serves(const FORMATETC &asked) const
{
    std::lock_guard<std::mutex> lock(Clipboard().mutex);
    const Entry *e = Find(asked.cfFormat);
    return e != nullptr && asked.ptd == nullptr && asked.dwAspect == DVASPECT_CONTENT && (asked.tymed & TymedOf(asked.cfFormat)) != 0;
}

STDMETHODIMP ClipboardStore::GetData(FORMATETC *pformatetcIn, STGMEDIUM *pmedium)
{
    if (pformatetcIn == nullptr || pmedium == nullptr) return E_INVALIDARG;
    *pmedium = STGMEDIUM {};
    if (!Serves(*pformatetcIn)) return DV_E_FORMATETC;
    ClipboardState &cb = Clipboard();
    UINT format = pformatetcIn->cfFormat;
    HANDLE h = nullptr;
    HWND hwndOwner = nullptr;
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        h = Find(format)->h;
        hwndOwner = cb.hwndOwner;
    }
    if (h == nullptr) {
        // Offered for delayed rendering: the owner renders it now.
        VN_CLIPBOARD_RENDER_HOOK pfn = cb.pfnRenderHook.load();
        if (pfn == nullptr) return DV_E_FORMATETC;
        {
            std::lock_guard<std::mutex> lock(cb.mutex);
            cb.renderingFormat = format;
        }
        pfn(hwndOwner, format);
        std::lock_guard<std::mutex> lock(cb.mutex);
        cb.renderingFormat = 0;
        h = Find(format)->h;
        if (h == nullptr) return DV_E_FORMATETC;
    }
    STGMEDIUM held {};
    held.tymed = TymedOf(format);
    held.hGlobal = h;
    // Global memory is copied; other handles stay the store's.
    return CopyStgMedium(held, *pmedium, static_cast<IDataObject *>(this));
}

STDMETHODIMP ClipboardStore::EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC **ppenum)
{
    if (ppenum == nullptr) return E_POINTER;
    std::vector<FORMATETC> formats;
    if (dwDirection == DATADIR_GET) {
        std::lock_guard<std::mutex> lock(Clipboard().mutex);
        for (const Entry &e : m_entries) formats.push_back({ static_cast<CLIPFORMAT>(e.format), nullptr, DVASPECT_CONTENT, -1, TymedOf(e.format) });
    }
    return MakeFormatEtcEnum(std::move(formats), ppenum);
}

// The data object's formats as clipboard formats, in its order.
std::vector<UINT> DataObjectFormats(IDataObject *pData)
{
    std::vector<UINT> formats;
    IEnumFORMATETC *pEnum = nullptr;
    if (FAILED(pData->EnumFormatEtc(DATADIR_GET, &pEnum)) || pEnum == nullptr) return formats;
    FORMATETC fmt;
    while (pEnum->Next(1, &fmt, nullptr) == S_OK) {
        if (fmt.ptd) CoTaskMemFree(fmt.ptd);
        if (std::find(formats.begin(), formats.end(), fmt.cfFormat) == formats.end()) formats.push_back(fmt.cfFormat);
    }
    pEnum->Release();
    return formats;
}

// The formats the clipboard offers now; takes the lock, releases it to ask
// a data object.
std::vector<UINT> CurrentFormats()
{
    SyncWithDesktop();
    ClipboardState &cb = Clipboard();
    IDataObject *pData = nullptr;
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        if (cb.pStore) {
            std::vector<UINT> formats;
            for (const ClipboardStore::Entry &e : cb.pStore->Entries()) formats.push_back(e.format);
            return formats;
        }
        pData = cb.pDataObject;
        if (pData == nullptr) return {};
        pData->AddRef();
    }
    std::vector<UINT> formats = DataObjectFormats(pData);
    pData->Release();
    return formats;
}

} // namespace

} // namespace oleimpl

using namespace oleimpl;

void VnSetClipboardRenderHook(VN_CLIPBOARD_RENDER_HOOK pfnHook) { Clipboard().pfnRenderHook.store(pfnHook); }

BOOL OpenClipboard(HWND hWndNewOwner)
{
    SyncWithDesktop();
    ClipboardState &cb = Clipboard();
    std::lock_guard<std::mutex> lock(cb.mutex);
    if (cb.bOpen && cb.openThread != std::this_thread::get_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    cb.bOpen = true;
    cb.openThread = std::this_thread::get_id();
    cb.hwndOpen = hWndNewOwner;
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardState &cb = Clipboard();
    std::unique_lock<std::mutex> lock(cb.mutex);
    if (!OpenedHere(cb)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    cb.bOpen = false;
    cb.hwndOpen = nullptr;
    if (!cb.bChanged) return TRUE;
    cb.bChanged = false;
    lock.unlock();
    PublishToDesktop();
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState &cb = Clipboard();
    Leftovers left;
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        if (!OpenedHere(cb)) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        ClipboardStore *pStore = NewObject<ClipboardStore>();
        if (pStore == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        left = TakeContents(cb);
        cb.pStore = pStore;
        cb.hwndOwner = cb.hwndOpen;
        cb.bChanged = true;
    }
    left.Release();
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    ClipboardState &cb = Clipboard();
    Leftovers left;
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        // The owner renders a delayed format from any thread while asked to.
        bool bRendering = cb.renderingFormat != 0 && cb.renderingFormat == uFormat && hMem != nullptr;
        if (!OpenedHere(cb) && !bRendering) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return nullptr;
        }
        if (uFormat == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        if (cb.pStore == nullptr) {
            // A data object's offers give way to the handles put here.
            ClipboardStore *pStore = NewObject<ClipboardStore>();
            if (pStore == nullptr) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            left = TakeContents(cb);
            cb.pStore = pStore;
            cb.hwndOwner = cb.hwndOpen;
        }
        cb.pStore->Set(uFormat, hMem);
        if (!bRendering) cb.bChanged = true;
    }
    left.Release();
    return hMem;
}

HANDLE GetClipboardData(UINT uFormat)
{
    SyncWithDesktop();
    ClipboardState &cb = Clipboard();
    IDataObject *pData = nullptr;
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        if (!OpenedHere(cb)) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return nullptr;
        }
        auto it = cb.rendered.find(uFormat);
        if (it != cb.rendered.end()) return it->second.hGlobal;
        if (cb.pStore) {
            const ClipboardStore::Entry *e = cb.pStore->Find(uFormat);
            if (e == nullptr) return nullptr;
            if (e->h != nullptr) return e->h;
        }
        pData = cb.pStore ? static_cast<IDataObject *>(cb.pStore) : cb.pDataObject;
        if (pData == nullptr) return nullptr;
        pData->AddRef();
    }
    if (cb.pStore != nullptr && pData == static_cast<IDataObject *>(cb.pStore)) {
        // Delayed rendering: the store asks the owner, then holds the handle.
        FORMATETC fmt = { static_cast<CLIPFORMAT>(uFormat), nullptr, DVASPECT_CONTENT, -1, TymedOf(uFormat) };
        STGMEDIUM medium {};
        HRESULT hr = pData->GetData(&fmt, &medium);
        pData->Release();
        if (FAILED(hr)) return nullptr;
        ReleaseStgMedium(&medium);
        std::lock_guard<std::mutex> lock(cb.mutex);
        const ClipboardStore::Entry *e = cb.pStore ? cb.pStore->Find(uFormat) : nullptr;
        return e ? e->h : nullptr;
    }
    // A data object's format, rendered once and kept while it stays.
    FORMATETC fmt = { static_cast<CLIPFORMAT>(uFormat), nullptr, DVASPECT_CONTENT, -1, TymedOf(uFormat) };
    STGMEDIUM medium {};
    HRESULT hr = pData->GetData(&fmt, &medium);
    if (FAILED(hr)) {
        pData->Release();
        return nullptr;
    }
    if (medium.tymed == TYMED_HGLOBAL && medium.pUnkForRelease) {
        STGMEDIUM own {};
        CopyStgMedium(medium, own, nullptr);
        ReleaseStgMedium(&medium);
        medium = own;
    }
    std::lock_guard<std::mutex> lock(cb.mutex);
    if (cb.pDataObject != pData) {
        // The clipboard changed meanwhile.
        ReleaseStgMedium(&medium);
        pData->Release();
        return nullptr;
    }
    pData->Release();
    cb.rendered[uFormat] = medium;
    return medium.hGlobal;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    for (UINT f : CurrentFormats())
        if (f == format) return TRUE;
    return FALSE;
}

int CountClipboardFormats() { return static_cast<int>(CurrentFormats().size()); }

UINT EnumClipboardFormats(UINT format)
{
    {
        ClipboardState &cb = Clipboard();
        std::lock_guard<std::mutex> lock(cb.mutex);
        if (!OpenedHere(cb)) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return 0;
        }
    }
    std::vector<UINT> formats = CurrentFormats();
    SetLastError(ERROR_SUCCESS);
    if (format == 0) return formats.empty() ? 0 : formats.front();
    for (size_t i = 0; i + 1 < formats.size(); ++i)
        if (formats[i] == format) return formats[i + 1];
    return 0;
}

HWND GetClipboardOwner()
{
    SyncWithDesktop();
    ClipboardState &cb = Clipboard();
    std::lock_guard<std::mutex> lock(cb.mutex);
    return cb.hwndOwner;
}

HWND GetOpenClipboardWindow()
{
    ClipboardState &cb = Clipboard();
    std::lock_guard<std::mutex> lock(cb.mutex);
    return cb.bOpen ? cb.hwndOpen : nullptr;
}

STDAPI OleSetClipboard(LPDATAOBJECT pDataObj)
{
    ClipboardState &cb = Clipboard();
    Leftovers left;
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        if (cb.bOpen && !OpenedHere(cb)) return CLIPBRD_E_CANT_OPEN;
        left = TakeContents(cb);
        if (pDataObj) pDataObj->AddRef();
        cb.pDataObject = pDataObj;
        cb.hwndOwner = nullptr;
        cb.bChanged = false;
    }
    left.Release();
    PublishToDesktop();
    return S_OK;
}

STDAPI OleGetClipboard(LPDATAOBJECT *ppDataObj)
{
    if (ppDataObj == nullptr) return E_INVALIDARG;
    *ppDataObj = nullptr;
    SyncWithDesktop();
    ClipboardState &cb = Clipboard();
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        IDataObject *pData = cb.pStore ? static_cast<IDataObject *>(cb.pStore) : cb.pDataObject;
        if (pData) {
            pData->AddRef();
            *ppDataObj = pData;
            return S_OK;
        }
    }
    IDataObject *pEmpty = NewObject<ClipboardStore>();
    if (pEmpty == nullptr) return E_OUTOFMEMORY;
    *ppDataObj = pEmpty;
    return S_OK;
}

STDAPI OleFlushClipboard()
{
    SyncWithDesktop();
    ClipboardState &cb = Clipboard();
    IDataObject *pData = nullptr;
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        if (cb.pDataObject == nullptr || cb.bForeign) return S_OK;
        pData = cb.pDataObject;
        pData->AddRef();
    }
    // Every format the object offers, rendered now into handles the
    // clipboard owns.
    ClipboardStore *pStore = NewObject<ClipboardStore>();
    if (pStore == nullptr) {
        pData->Release();
        return E_OUTOFMEMORY;
    }
    for (UINT format : DataObjectFormats(pData)) {
        FORMATETC fmt = { static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TymedOf(format) };
        STGMEDIUM medium {};
        if (FAILED(pData->GetData(&fmt, &medium))) continue;
        HANDLE h = nullptr;
        if (medium.tymed == TYMED_HGLOBAL) h = medium.pUnkForRelease ? DuplicateGlobal(medium.hGlobal) : medium.hGlobal;
        else if (medium.pUnkForRelease == nullptr) h = medium.hGlobal;  // GDI handles given away
        if (medium.pUnkForRelease) ReleaseStgMedium(&medium);
        if (h) pStore->Set(format, h);
    }
    Leftovers left;
    bool bFlushed = false;
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        if (cb.pDataObject == pData) {
            left = TakeContents(cb);
            cb.pStore = pStore;
            pStore = nullptr;
            bFlushed = true;
        }
    }
    // The desktop lets the object go and is offered the rendered data.
    left.Release();
    // Flushed data stays on the clipboard when the process ends: on X only a
    // clipboard manager can keep it.
    if (bFlushed) {
        PublishToDesktop();
        DesktopHandToManager();
    }
    if (pStore) pStore->Release();
    pData->Release();
    return S_OK;
}

STDAPI OleIsCurrentClipboard(LPDATAOBJECT pDataObj)
{
    if (pDataObj == nullptr) return S_FALSE;
    SyncWithDesktop();
    ClipboardState &cb = Clipboard();
    std::lock_guard<std::mutex> lock(cb.mutex);
    return cb.pDataObject == pDataObj ? S_OK : S_FALSE;
}
