// Media of data transfer: freeing and copying them, and the enumerator of
// formats that data objects hand out.
#include "com/ComInternal.h"
#include "com/ComObject.h"
#include "DataTransfer.h"
#include "GlobalMemory.h"
#include <cstring>
#include <cwchar>
#include <memory>

// The drawing layer frees GDI objects and metafiles. Referenced weakly: a
// process without that layer holds no such objects to free.
BOOL DeleteObject(HGDIOBJ ho) __attribute__((weak));
BOOL DeleteMetaFile(HMETAFILE hmf) __attribute__((weak));
BOOL DeleteEnhMetaFile(HENHMETAFILE hmf) __attribute__((weak));

namespace oleimpl {

namespace {

// The layout of METAFILEPICT, which the drawing layer's header declares.
struct MetafilePictLayout {
    LONG mm;
    LONG xExt;
    LONG yExt;
    // ReleaseStgMedium reads this handle straight from the locked block, so the order and types of
    // the fields must match METAFILEPICT.
    HMETAFILE hMF;
};

// The list is shared and const, so clones need no copy of it; each enumerator has only its own
// position.
class FormatEtcEnum : public IEnumFORMATETC, public ObjectRoot {
public:
    explicit FormatEtcEnum(std::shared_ptr<const std::vector<FORMATETC>> formats) : m_formats(std::move(formats)) {}

    BEGIN_COM_MAP(FormatEtcEnum)
        COM_INTERFACE_ENTRY_IID(IID_IEnumFORMATETC, IEnumFORMATETC)
    END_COM_MAP()

    STDMETHODIMP Next(ULONG celt, FORMATETC *rgelt, ULONG *pceltFetched) override
    {
        if (pceltFetched) *pceltFetched = 0;
        // The count may be left out only when at most one element is asked for, since the return
        // code then tells whether it was delivered.
        if (rgelt == nullptr || (celt > 1 && pceltFetched == nullptr)) return E_POINTER;
        ULONG n = 0;
        while (n < celt && m_pos < m_formats->size()) {
            rgelt[n] = (*m_formats)[m_pos++];
            // The receiver of a FORMATETC may free its ptd, so no pointer from the shared list is
            // handed out.
            rgelt[n].ptd = nullptr;
            ++n;
        }
        if (pceltFetched) *pceltFetched = n;
        // With three formats, Next(2) returns S_OK with 2, and a second Next(2) returns S_FALSE
        // with 1. Asking for 0 gives S_OK.
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG celt) override
    {
        // m_pos never passes the size, so the subtraction cannot wrap. Limiting the step to what
        // is left also keeps m_pos in range for a huge celt.
        size_t left = m_formats->size() - m_pos;
        m_pos += std::min<size_t>(celt, left);
        return celt <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumFORMATETC **ppenum) override
    {
        if (ppenum == nullptr) return E_POINTER;
        auto *p = NewObject<FormatEtcEnum>(m_formats);
        if (p == nullptr) return E_OUTOFMEMORY;
        // The clone starts where this enumerator stands; after that the two move independently.
        p->m_pos = m_pos;
        *ppenum = p;
        return S_OK;
    }

private:
    std::shared_ptr<const std::vector<FORMATETC>> m_formats;
    size_t m_pos = 0;
};

} // namespace

HRESULT MakeFormatEtcEnum(std::vector<FORMATETC> formats, IEnumFORMATETC **ppenum)
{
    if (ppenum == nullptr) return E_POINTER;
    auto *p = NewObject<FormatEtcEnum>(std::make_shared<const std::vector<FORMATETC>>(std::move(formats)));
    if (p == nullptr) return E_OUTOFMEMORY;
    *ppenum = p;
    return S_OK;
}

HGLOBAL DuplicateGlobal(HGLOBAL h)
{
    if (h == nullptr) return nullptr;
    SIZE_T n = GlobalBlockSize(h);
    HGLOBAL copy = GlobalBlockAlloc(n);
    // Covers a failed allocation, which returns null, and an empty block, whose copy needs no
    // locking or copying.
    if (copy == nullptr || n == 0) return copy;
    const void *src = GlobalBlockLock(h);
    void *dst = GlobalBlockLock(copy);
    if (src && dst) memcpy(dst, src, n);
    GlobalBlockUnlock(copy);
    GlobalBlockUnlock(h);
    return copy;
}

// Starts with a flat copy and then gives dst its own hold on the data, according to tymed, so that
// each medium can be passed to ReleaseStgMedium separately.
HRESULT CopyStgMedium(const STGMEDIUM &src, STGMEDIUM &dst, IUnknown *pOwner)
{
    dst = src;
    // The flat copy brought along the source's owner without a reference. Left in place, releasing
    // dst would take away a reference it never had.
    dst.pUnkForRelease = nullptr;
    switch (src.tymed) {
    case TYMED_HGLOBAL:
        dst.hGlobal = DuplicateGlobal(src.hGlobal);
        // A null source handle is copied as null and counts as success; only a failed duplication
        // is an error, and dst is then marked empty.
        if (src.hGlobal && !dst.hGlobal) {
            dst.tymed = TYMED_NULL;
            return E_OUTOFMEMORY;
        }
        return S_OK;
    case TYMED_ISTREAM:
    case TYMED_ISTORAGE:
        // Streams and storages are shared, not duplicated. Both pointers occupy the same union and
        // both are COM interfaces, so one AddRef through pstm serves either.
        if (src.pstm) src.pstm->AddRef();
        return S_OK;
    case TYMED_FILE:
        // The name needs its own task memory because ReleaseStgMedium frees it with CoTaskMemFree.
        dst.lpszFileName = src.lpszFileName ? TaskStringDup(src.lpszFileName, wcslen(src.lpszFileName)) : nullptr;
        return S_OK;
    case TYMED_NULL:
        return S_OK;
    default:
        // GDI handles stay the owner's: the caller releases the owner instead.
        dst.pUnkForRelease = pOwner;
        if (pOwner) pOwner->AddRef();
        return S_OK;
    }
}

// Format, aspect and index must be equal, but one common medium is enough: an offer of
// TYMED_HGLOBAL | TYMED_ISTREAM (1 | 4 = 5) serves a request for TYMED_ISTREAM, as 5 & 4 = 4. A
// request for a particular target device is refused.
bool FormatServes(const FORMATETC &offered, const FORMATETC &asked)
{
    return offered.cfFormat == asked.cfFormat && (offered.dwAspect == asked.dwAspect) && (offered.lindex == asked.lindex) &&
        asked.ptd == nullptr && (offered.tymed & asked.tymed) != 0;
}

} // namespace oleimpl

using namespace oleimpl;

void STDAPICALLTYPE ReleaseStgMedium(LPSTGMEDIUM pmedium)
{
    if (pmedium == nullptr) return;
    IUnknown *pUnkForRelease = pmedium->pUnkForRelease;
    if (pUnkForRelease != nullptr) {
        // The owner frees the data with its last reference.
        pUnkForRelease->Release();
    } else {
        switch (pmedium->tymed) {
        case TYMED_HGLOBAL:
            GlobalBlockFree(pmedium->hGlobal);
            break;
        case TYMED_ISTREAM:
            if (pmedium->pstm) pmedium->pstm->Release();
            break;
        case TYMED_ISTORAGE:
            if (pmedium->pstg) pmedium->pstg->Release();
            break;
        case TYMED_FILE:
            CoTaskMemFree(pmedium->lpszFileName);
            break;
        case TYMED_GDI:
            // A weak function that is not linked in has a null address, so it must be tested
            // before the call.
            if (pmedium->hBitmap && DeleteObject) DeleteObject(pmedium->hBitmap);
            break;
        case TYMED_MFPICT:
            if (pmedium->hMetaFilePict) {
                // The metafile's handle sits inside the global block, so it has to be read and
                // deleted before the block is freed.
                if (auto *p = static_cast<MetafilePictLayout *>(GlobalBlockLock(pmedium->hMetaFilePict))) {
                    if (p->hMF && DeleteMetaFile) DeleteMetaFile(p->hMF);
                    GlobalBlockUnlock(pmedium->hMetaFilePict);
                }
                GlobalBlockFree(pmedium->hMetaFilePict);
            }
            break;
        case TYMED_ENHMF:
            if (pmedium->hEnhMetaFile && DeleteEnhMetaFile) DeleteEnhMetaFile(pmedium->hEnhMetaFile);
            break;
        default:
            break;
        }
    }
    // Leaves the medium empty, so releasing it again does nothing. hGlobal shares its union with
    // the other handles and pointers, so this clears whichever one was set.
    pmedium->tymed = TYMED_NULL;
    pmedium->hGlobal = nullptr;
    pmedium->pUnkForRelease = nullptr;
}

STDAPI_(HANDLE) OleDuplicateData(HANDLE hSrc, CLIPFORMAT cfFormat, UINT)
{
    if (hSrc == nullptr) return nullptr;
    switch (cfFormat) {
    // These formats are not plain global memory blocks, so a byte copy would not duplicate them;
    // the caller gets null. Other formats are taken to be global memory.
    case CF_BITMAP: case CF_PALETTE: case CF_ENHMETAFILE: case CF_METAFILEPICT:
        return nullptr;
    default:
        return DuplicateGlobal(hSrc);
    }
}
