// COleDataSource: data offered from a cache or rendered on demand.
#include <afxole.h>
#include "DataTransfer.h"
#include "GlobalMemory.h"
#include <cstring>

// Offers data to other programs through an embedded IDataObject that shares its reference count
// with the source. Each cache entry pairs a format and a direction with a medium; a filled medium
// is data ready to hand out, and TYMED_NULL marks a promise. Requests look up an entry first, then
// either copy the stored medium or call OnRenderData, which tries the global memory handler before
// the file handler. Entries for the set direction only let SetData through to OnSetData. The cache
// owns its media until an entry is replaced or Empty runs.
IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)

using namespace oleimpl;

namespace {

FORMATETC DefaultFormat(CLIPFORMAT cfFormat, DWORD tymed)
{
    FORMATETC fmt = { cfFormat, nullptr, DVASPECT_CONTENT, -1, tymed };
    return fmt;
}

// Copies the bytes of a memory file into global memory: into *phGlobal when
// given and large enough, else a new block.
bool MemFileToGlobal(CMemFile &file, HGLOBAL *phGlobal)
{
    ULONGLONG n = file.GetLength();
    HGLOBAL h = *phGlobal;
    if (h == nullptr || GlobalBlockSize(h) < n) {
        if (h != nullptr) return false;
        h = GlobalBlockAlloc(static_cast<SIZE_T>(n));
        if (h == nullptr) return false;
    }
    if (n > 0) {
        void *p = GlobalBlockLock(h);
        file.SeekToBegin();
        file.Read(p, static_cast<UINT>(n));
        GlobalBlockUnlock(h);
    }
    *phGlobal = h;
    return true;
}

} // namespace

// The embedded object reaches the cache and the reference count through this pointer, so it must
// be set before any interface call.
COleDataSource::COleDataSource() { m_xDataObject.m_pOwner = this; }

COleDataSource::~COleDataSource() { Empty(); }

// Returns the interface pointer without adding a reference.
LPUNKNOWN COleDataSource::GetInterface(const void *piid)
{
    const IID &iid = *static_cast<const IID *>(piid);
    if (iid == IID_IUnknown || iid == IID_IDataObject) return &m_xDataObject;
    return nullptr;
}

DWORD COleDataSource::InternalAddRef() { return static_cast<DWORD>(++m_dwRef); }

// The count is kept in a local because OnFinalRelease may delete the object, after which no member
// can be read.
DWORD COleDataSource::InternalRelease()
{
    LONG n = --m_dwRef;
    if (n == 0) OnFinalRelease();
    return static_cast<DWORD>(n);
}

// A source whose count can reach zero must have been created with new.
void COleDataSource::OnFinalRelease() { delete this; }

// Entries match on direction, format, aspect and lindex, but not on tymed. DelayRenderData for
// CF_TEXT followed by CacheGlobalData for CF_TEXT, both with default formats, therefore leaves one
// entry, the filled one. The returned pointer is meant for immediate use, before the cache changes
// again.
COleDataSource::CacheEntry *COleDataSource::NewEntry(const FORMATETC &fmt, DATADIR nDataDir)
{
    // A format offered again replaces what was there.
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->m_nDataDir == nDataDir && it->m_formatEtc.cfFormat == fmt.cfFormat && it->m_formatEtc.dwAspect == fmt.dwAspect &&
            it->m_formatEtc.lindex == fmt.lindex) {
            ReleaseStgMedium(&it->m_stgMedium);
            m_cache.erase(it);
            // Erasing invalidates the iterator, so the loop must stop here.
            break;
        }
    }
    CacheEntry entry {};
    entry.m_formatEtc = fmt;
    // The target device belongs to the caller, so the entry keeps no pointer to it.
    entry.m_formatEtc.ptd = nullptr;
    entry.m_stgMedium.tymed = TYMED_NULL;
    entry.m_nDataDir = nDataDir;
    m_cache.push_back(entry);
    return &m_cache.back();
}

// The medium is taken over by plain structure copy, not duplicated. From here on the cache
// releases it, so the caller must not free it.
void COleDataSource::CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc)
{
    ENSURE(lpStgMedium != nullptr && lpStgMedium->tymed != TYMED_NULL);
    FORMATETC fmt = lpFormatEtc ? *lpFormatEtc : DefaultFormat(cfFormat, lpStgMedium->tymed);
    fmt.cfFormat = cfFormat;
    // The entry must advertise the medium it really holds, whatever tymed the caller's format
    // names.
    fmt.tymed = lpStgMedium->tymed;
    CacheEntry *entry = NewEntry(fmt, DATADIR_GET);
    entry->m_stgMedium = *lpStgMedium;
}

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc)
{
    ENSURE(hGlobal != nullptr);
    STGMEDIUM medium {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = hGlobal;
    CacheData(cfFormat, &medium, lpFormatEtc);
}

void COleDataSource::DelayRenderData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    FORMATETC fmt = lpFormatEtc ? *lpFormatEtc : DefaultFormat(cfFormat, TYMED_HGLOBAL);
    fmt.cfFormat = cfFormat;
    // The medium stays TYMED_NULL, which is what makes GetData render on request.
    NewEntry(fmt, DATADIR_GET);
}

void COleDataSource::DelayRenderFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    // Two media are offered by default because OnRenderData can run the file handler on a memory
    // file or on a stream.
    FORMATETC fmt = lpFormatEtc ? *lpFormatEtc : DefaultFormat(cfFormat, TYMED_HGLOBAL | TYMED_ISTREAM);
    fmt.cfFormat = cfFormat;
    NewEntry(fmt, DATADIR_GET);
}

void COleDataSource::DelaySetData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    FORMATETC fmt = lpFormatEtc ? *lpFormatEtc : DefaultFormat(cfFormat, TYMED_HGLOBAL);
    fmt.cfFormat = cfFormat;
    // DATADIR_SET keeps this entry out of GetData and QueryGetData, which look only for
    // DATADIR_GET.
    NewEntry(fmt, DATADIR_SET);
}

void COleDataSource::Empty()
{
    for (CacheEntry &entry : m_cache) ReleaseStgMedium(&entry.m_stgMedium);
    m_cache.clear();
}

COleDataSource::CacheEntry *COleDataSource::Lookup(LPFORMATETC lpFormatEtc, DATADIR nDataDir)
{
    if (lpFormatEtc == nullptr) return nullptr;
    for (CacheEntry &entry : m_cache)
        if (entry.m_nDataDir == nDataDir && FormatServes(entry.m_formatEtc, *lpFormatEtc)) return &entry;
    return nullptr;
}

void COleDataSource::SetClipboard()
{
    SCODE sc = OleSetClipboard(&m_xDataObject);
    // The clipboard holds the reference the source was made with.
    InternalRelease();
    // The release comes before this check so that the reference is dropped on failure too. The
    // result sits in a local, so it can still be checked if the release deleted the source.
    AfxCheckError(sc);
}

void PASCAL COleDataSource::FlushClipboard()
{
    // Another program's clipboard content is left alone.
    if (GetClipboardOwner() != nullptr) OleFlushClipboard();
}

COleDataSource *PASCAL COleDataSource::GetClipboardOwner()
{
    LPDATAOBJECT lpDataObject = nullptr;
    if (FAILED(OleGetClipboard(&lpDataObject)) || lpDataObject == nullptr) return nullptr;
    COleDataSource *pSource = nullptr;
    if (OleIsCurrentClipboard(lpDataObject) == S_OK) {
        void *pv = nullptr;
        // Only our own sources answer this.
        if (SUCCEEDED(lpDataObject->QueryInterface(IID_VnDataSource, &pv)) && pv != nullptr) pSource = static_cast<COleDataSource *>(pv);
    }
    // Balances OleGetClipboard. The returned source carries no reference of its own, so the caller
    // must not release it.
    lpDataObject->Release();
    return pSource;
}

// The base handlers answer FALSE, meaning nothing was rendered or accepted; a derived class
// overrides those that match its delayed formats.
BOOL COleDataSource::OnRenderGlobalData(LPFORMATETC, HGLOBAL *) { return FALSE; }

BOOL COleDataSource::OnRenderFileData(LPFORMATETC, CFile *) { return FALSE; }

BOOL COleDataSource::OnSetData(LPFORMATETC, LPSTGMEDIUM, BOOL) { return FALSE; }

// A medium that arrives with its tymed already set is the caller's own storage, as from
// GetDataHere; an empty one, as from GetData, is filled with new storage. If both media are
// allowed and the file handler declines for global memory, it is asked a second time for the
// stream.
BOOL COleDataSource::OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium)
{
    if (lpFormatEtc->tymed & TYMED_HGLOBAL) {
        HGLOBAL hGlobal = lpStgMedium->tymed == TYMED_HGLOBAL ? lpStgMedium->hGlobal : nullptr;
        if (OnRenderGlobalData(lpFormatEtc, &hGlobal)) {
            lpStgMedium->tymed = TYMED_HGLOBAL;
            lpStgMedium->hGlobal = hGlobal;
            return TRUE;
        }
        CMemFile file;
        if (OnRenderFileData(lpFormatEtc, &file)) {
            HGLOBAL h = lpStgMedium->tymed == TYMED_HGLOBAL ? lpStgMedium->hGlobal : nullptr;
            if (!MemFileToGlobal(file, &h)) return FALSE;
            lpStgMedium->tymed = TYMED_HGLOBAL;
            lpStgMedium->hGlobal = h;
            return TRUE;
        }
    }
    if (lpFormatEtc->tymed & TYMED_ISTREAM) {
        bool bGiven = lpStgMedium->tymed == TYMED_ISTREAM && lpStgMedium->pstm != nullptr;
        LPSTREAM lpStream = bGiven ? lpStgMedium->pstm : nullptr;
        // The file works on its own reference, leaving the caller's reference to a given stream in
        // place.
        if (bGiven) lpStream->AddRef();
        else if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &lpStream))) return FALSE;
        COleStreamFile file(lpStream);
        if (!OnRenderFileData(lpFormatEtc, &file)) return FALSE;
        if (!bGiven) {
            // Writing leaves the position at the end, so a new stream is rewound for its reader. A
            // given stream is neither rewound nor replaced.
            file.SeekToBegin();
            lpStgMedium->tymed = TYMED_ISTREAM;
            lpStgMedium->pstm = file.Detach();
        }
        return TRUE;
    }
    return FALSE;
}

// --- the data object ------------------------------------------------------------

STDMETHODIMP COleDataSource::XDataObject::QueryInterface(REFIID riid, void **ppv)
{
    if (ppv == nullptr) return E_POINTER;
    // A private identifier answers with the source itself, for GetClipboardOwner.
    if (riid == IID_VnDataSource) {
        *ppv = Owner();
        // No AddRef is made for this identifier, since GetClipboardOwner takes the pointer without
        // ever releasing it.
        return S_OK;
    }
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
        *ppv = static_cast<IDataObject *>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// Counting goes to the owner, so an outside reference to the data object keeps the whole source
// alive.
STDMETHODIMP_(ULONG) COleDataSource::XDataObject::AddRef() { return Owner()->InternalAddRef(); }
STDMETHODIMP_(ULONG) COleDataSource::XDataObject::Release() { return Owner()->InternalRelease(); }

STDMETHODIMP COleDataSource::XDataObject::GetData(FORMATETC *pformatetcIn, STGMEDIUM *pmedium)
{
    if (pformatetcIn == nullptr || pmedium == nullptr) return E_INVALIDARG;
    COleDataSource *pThis = Owner();
    *pmedium = STGMEDIUM {};
    CacheEntry *entry = pThis->Lookup(pformatetcIn, DATADIR_GET);
    if (entry == nullptr) return DV_E_FORMATETC;
    if (entry->m_stgMedium.tymed != TYMED_NULL) return CopyStgMedium(entry->m_stgMedium, *pmedium, this);
    // Rendered now, on the media both sides accept.
    FORMATETC fmt = *pformatetcIn;
    // An entry for TYMED_HGLOBAL | TYMED_ISTREAM asked for TYMED_ISTREAM | TYMED_FILE is rendered
    // as TYMED_ISTREAM only.
    fmt.tymed &= entry->m_formatEtc.tymed;
    try {
        if (!pThis->OnRenderData(&fmt, pmedium)) {
            *pmedium = STGMEDIUM {};
            return DV_E_FORMATETC;
        }
    } catch (CException *e) {
        // MFC exceptions must not cross the COM boundary, so they are turned into a status code
        // and deleted here.
        SCODE sc = COleException::Process(e);
        e->Delete();
        *pmedium = STGMEDIUM {};
        return sc;
    }
    return S_OK;
}

STDMETHODIMP COleDataSource::XDataObject::GetDataHere(FORMATETC *pformatetc, STGMEDIUM *pmedium)
{
    if (pformatetc == nullptr || pmedium == nullptr) return E_INVALIDARG;
    COleDataSource *pThis = Owner();
    CacheEntry *entry = pThis->Lookup(pformatetc, DATADIR_GET);
    if (entry == nullptr || !(pmedium->tymed & (TYMED_HGLOBAL | TYMED_ISTREAM))) return DV_E_FORMATETC;
    if (entry->m_stgMedium.tymed == TYMED_HGLOBAL && pmedium->tymed == TYMED_HGLOBAL) {
        SIZE_T n = GlobalBlockSize(entry->m_stgMedium.hGlobal);
        // The receiver's block cannot grow here, so a smaller one is refused before anything is
        // copied.
        if (GlobalBlockSize(pmedium->hGlobal) < n) return STG_E_MEDIUMFULL;
        void *dst = GlobalBlockLock(pmedium->hGlobal);
        const void *src = GlobalBlockLock(entry->m_stgMedium.hGlobal);
        if (n && dst && src) memcpy(dst, src, n);
        GlobalBlockUnlock(entry->m_stgMedium.hGlobal);
        GlobalBlockUnlock(pmedium->hGlobal);
        return S_OK;
    }
    // Stored data is not converted between media: a cached global block asked for into a stream
    // ends here.
    if (entry->m_stgMedium.tymed != TYMED_NULL) return DV_E_FORMATETC;
    FORMATETC fmt = *pformatetc;
    // The medium passed in decides the target, not the tymed in the request. A stream medium
    // against an entry for TYMED_HGLOBAL gives 0, which the base OnRenderData answers with FALSE.
    fmt.tymed = pmedium->tymed & entry->m_formatEtc.tymed;
    try {
        return pThis->OnRenderData(&fmt, pmedium) ? S_OK : DV_E_FORMATETC;
    } catch (CException *e) {
        SCODE sc = COleException::Process(e);
        e->Delete();
        return sc;
    }
}

// Only the cache is consulted and nothing is rendered, so GetData may still fail later for a
// delayed format.
STDMETHODIMP COleDataSource::XDataObject::QueryGetData(FORMATETC *pformatetc)
{
    if (pformatetc == nullptr) return E_INVALIDARG;
    return Owner()->Lookup(pformatetc, DATADIR_GET) ? S_OK : DV_E_FORMATETC;
}

STDMETHODIMP COleDataSource::XDataObject::GetCanonicalFormatEtc(FORMATETC *, FORMATETC *pformatetcOut)
{
    // Entries carry no target device, so formats differing only in that are treated as the same.
    if (pformatetcOut) pformatetcOut->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

STDMETHODIMP COleDataSource::XDataObject::SetData(FORMATETC *pformatetc, STGMEDIUM *pmedium, BOOL fRelease)
{
    if (pformatetc == nullptr || pmedium == nullptr) return E_INVALIDARG;
    COleDataSource *pThis = Owner();
    if (pThis->Lookup(pformatetc, DATADIR_SET) == nullptr) return DV_E_FORMATETC;
    try {
        // fRelease is passed on, so the OnSetData override must honour it: when it is TRUE and the
        // call succeeds, the medium is the receiver's to release.
        return pThis->OnSetData(pformatetc, pmedium, fRelease) ? S_OK : DV_E_FORMATETC;
    } catch (CException *e) {
        SCODE sc = COleException::Process(e);
        e->Delete();
        return sc;
    }
}

STDMETHODIMP COleDataSource::XDataObject::EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC **ppenumFormatEtc)
{
    if (ppenumFormatEtc == nullptr) return E_POINTER;
    *ppenumFormatEtc = nullptr;
    if (dwDirection != DATADIR_GET && dwDirection != DATADIR_SET) return E_INVALIDARG;
    // The enumerator gets a snapshot, so later cache changes do not affect a listing in progress.
    // Plain copies suffice because NewEntry cleared each ptd.
    std::vector<FORMATETC> formats;
    for (const CacheEntry &entry : Owner()->m_cache)
        if (entry.m_nDataDir == static_cast<DATADIR>(dwDirection)) formats.push_back(entry.m_formatEtc);
    return MakeFormatEtcEnum(std::move(formats), ppenumFormatEtc);
}

// Change notifications are not offered, so all three advise methods give the same refusal.
STDMETHODIMP COleDataSource::XDataObject::DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) { return OLE_E_ADVISENOTSUPPORTED; }
STDMETHODIMP COleDataSource::XDataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
STDMETHODIMP COleDataSource::XDataObject::EnumDAdvise(IEnumSTATDATA **) { return OLE_E_ADVISENOTSUPPORTED; }
