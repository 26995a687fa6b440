// The clipboard of data objects within the process.
#include "ComInternal.h"
#include "DataTransfer.h"
#include "GlobalMemory.h"
#include <atomic>
#include <memory>
#include <mutex>

namespace oleimpl {

namespace {

// What stays on the clipboard once its data object has gone: each format
// rendered in global memory.
class RenderedData final : public IDataObject {
public:
    // The block belongs to the RenderedData that holds the item and is freed with it, so it must
    // have no other owner. The format is the one the block was asked for, with ptd null and tymed
    // narrowed to TYMED_HGLOBAL.
    struct Item {
        FORMATETC fmt;
        HGLOBAL hGlobal;
    };
    explicit RenderedData(std::vector<Item> items) : m_items(std::move(items)) {}
    ~RenderedData()
    {
        for (Item &item : m_items) GlobalBlockFree(item.hGlobal);
    }

    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override
    {
        if (ppv == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDataObject) {
            *ppv = static_cast<IDataObject *>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 0, so whoever creates the object must call AddRef before handing it out;
    // the first Release then ends its life if nobody else holds it.
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    // The stored block stays with this object: src is only a local wrapper around its handle,
    // passed to CopyStgMedium to fill the caller's medium.
    STDMETHODIMP GetData(FORMATETC *pformatetcIn, STGMEDIUM *pmedium) override
    {
        if (pformatetcIn == nullptr || pmedium == nullptr) return E_INVALIDARG;
        const Item *item = Find(*pformatetcIn);
        if (item == nullptr) return DV_E_FORMATETC;
        STGMEDIUM src {};
        src.tymed = TYMED_HGLOBAL;
        src.hGlobal = item->hGlobal;
        return CopyStgMedium(src, *pmedium, nullptr);
    }
    STDMETHODIMP GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC *pformatetc) override
    {
        if (pformatetc == nullptr) return E_INVALIDARG;
        return Find(*pformatetc) ? S_OK : DV_E_FORMATETC;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC *, FORMATETC *pformatetcOut) override
    {
        if (pformatetcOut) pformatetcOut->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    STDMETHODIMP SetData(FORMATETC *, STGMEDIUM *, BOOL) override { return E_NOTIMPL; }
    // Only the GET direction lists formats. Any other direction gives an enumerator with no
    // entries, in line with SetData, which accepts nothing.
    STDMETHODIMP EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC **ppenum) override
    {
        if (ppenum == nullptr) return E_POINTER;
        std::vector<FORMATETC> formats;
        if (dwDirection == DATADIR_GET)
            for (const Item &item : m_items) formats.push_back(item.fmt);
        return MakeFormatEtcEnum(std::move(formats), ppenum);
    }
    STDMETHODIMP DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA **) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    // The first item that serves the request wins, so the order in which the formats were rendered
    // decides between several matches. The pointer stays good for the object's life because
    // m_items does not change after construction.
    const Item *Find(const FORMATETC &asked) const
    {
        for (const Item &item : m_items)
            if (FormatServes(item.fmt, asked)) return &item;
        return nullptr;
    }

    std::atomic<ULONG> m_refs { 0 };
    std::vector<Item> m_items;
};

// The mutex guards both fields, which must change together. A non-null pCurrent carries one
// reference held by the clipboard.
struct ClipboardState {
    std::mutex mutex;
    IDataObject *pCurrent = nullptr;  // what the process put there, or what it left
    bool bOwned = false;              // pCurrent is the putter's own object
};

// Made on first use and not deleted, so a call made while static objects are being destroyed at
// exit still finds a usable mutex.
ClipboardState &Clipboard()
{
    static ClipboardState *s_state = new ClipboardState;
    return *s_state;
}

// Takes over a reference to pNew that the caller has already added, and gives up the one held on
// the previous object. Null leaves the clipboard empty.
void Replace(IDataObject *pNew, bool bOwned)
{
    ClipboardState &cb = Clipboard();
    IDataObject *pOld;
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        pOld = cb.pCurrent;
        cb.pCurrent = pNew;
        cb.bOwned = bOwned;
    }
    // The old owner may run code of its own on release: not under the lock.
    if (pOld) pOld->Release();
}

} // namespace

} // namespace oleimpl

using namespace oleimpl;

// The reference is added before the swap. If the same object is set twice, releasing the old entry
// therefore cannot destroy the one just stored. Null empties the clipboard, with bOwned false.
STDAPI OleSetClipboard(LPDATAOBJECT pDataObj)
{
    if (pDataObj) pDataObj->AddRef();
    Replace(pDataObj, pDataObj != nullptr);
    return S_OK;
}

STDAPI OleGetClipboard(LPDATAOBJECT *ppDataObj)
{
    if (ppDataObj == nullptr) return E_INVALIDARG;
    *ppDataObj = nullptr;
    ClipboardState &cb = Clipboard();
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        if (cb.pCurrent) {
            // Added under the lock: otherwise another thread could replace and release the object
            // between reading the pointer and taking the reference.
            cb.pCurrent->AddRef();
            *ppDataObj = cb.pCurrent;
            return S_OK;
        }
    }
    // An empty clipboard is not an error: the caller gets an object with no formats, whose GetData
    // answers DV_E_FORMATETC.
    auto *pEmpty = new (std::nothrow) RenderedData({});
    if (pEmpty == nullptr) return E_OUTOFMEMORY;
    pEmpty->AddRef();
    *ppDataObj = pEmpty;
    return S_OK;
}

// Replaces the putter's object with a RenderedData snapshot, so its data can outlive it. With an
// empty clipboard, or one already flushed, there is nothing to do and the answer is S_OK.
STDAPI OleFlushClipboard()
{
    ClipboardState &cb = Clipboard();
    IDataObject *pData = nullptr;
    {
        std::lock_guard<std::mutex> lock(cb.mutex);
        if (!cb.bOwned || cb.pCurrent == nullptr) return S_OK;
        pData = cb.pCurrent;
        // This extra reference keeps the object alive while its EnumFormatEtc and GetData run
        // outside the lock, where they may call back into the clipboard.
        pData->AddRef();
    }
    // Every format the object offers in global memory, rendered now.
    std::vector<RenderedData::Item> items;
    IEnumFORMATETC *pEnum = nullptr;
    if (SUCCEEDED(pData->EnumFormatEtc(DATADIR_GET, &pEnum)) && pEnum != nullptr) {
        FORMATETC fmt;
        while (pEnum->Next(1, &fmt, nullptr) == S_OK) {
            // A format offered in several media, say TYMED_HGLOBAL with TYMED_ISTREAM, is asked
            // for as global memory alone. One without TYMED_HGLOBAL, or whose GetData fails, is
            // skipped and the rest still go through.
            FORMATETC ask = fmt;
            ask.ptd = nullptr;
            ask.tymed = TYMED_HGLOBAL;
            STGMEDIUM medium {};
            if (!(fmt.tymed & TYMED_HGLOBAL) || FAILED(pData->GetData(&ask, &medium))) continue;
            // With pUnkForRelease set, the block is still the provider's, so it is duplicated and
            // the medium released. With it null, the receiver owns the block and the handle is
            // kept without a copy.
            HGLOBAL h = medium.pUnkForRelease ? DuplicateGlobal(medium.hGlobal) : medium.hGlobal;
            if (medium.pUnkForRelease) ReleaseStgMedium(&medium);
            if (h) items.push_back({ ask, h });
        }
        pEnum->Release();
    }
    pData->Release();
    auto *pRendered = new (std::nothrow) RenderedData(std::move(items));
    if (pRendered == nullptr) return E_OUTOFMEMORY;
    pRendered->AddRef();
    // Stored as not owned, so a second flush returns early and OleIsCurrentClipboard answers
    // S_FALSE for the original object.
    Replace(pRendered, false);
    return S_OK;
}

// Compares plain pointers, so the caller must pass the same IDataObject pointer it gave to
// OleSetClipboard.
STDAPI OleIsCurrentClipboard(LPDATAOBJECT pDataObj)
{
    if (pDataObj == nullptr) return S_FALSE;
    ClipboardState &cb = Clipboard();
    std::lock_guard<std::mutex> lock(cb.mutex);
    return (cb.bOwned && cb.pCurrent == pDataObj) ? S_OK : S_FALSE;
}
