// COleDataObject: reading what a data object offers.
#include <afxole.h>
#include "DataTransfer.h"
#include "GlobalMemory.h"

using namespace oleimpl;

// Wraps one data object at a time and reads formats from it as a raw medium, a global memory block
// or a file. A pointer comes in through Attach or AttachClipboard, and the auto-release flag set
// there decides whether its reference is given back later. Format listing keeps an enumerator
// between calls, so BeginEnumFormats must run before GetNextFormat, and dropping the object drops
// the enumerator too. With nothing attached, the reading methods return FALSE or null.
COleDataObject::COleDataObject() = default;

COleDataObject::~COleDataObject() { Release(); }

// No AddRef is made here: TRUE for bAutoRelease hands the caller's reference to this object, while
// FALSE leaves it with the caller, who must keep the data object alive meanwhile.
void COleDataObject::Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease)
{
    Release();
    m_lpDataObject = lpDataObject;
    m_bAutoRelease = bAutoRelease;
}

// Gives up the pointer without releasing it, so any reference held here passes to the caller.
LPDATAOBJECT COleDataObject::Detach()
{
    LPDATAOBJECT lpDataObject = m_lpDataObject;
    m_lpDataObject = nullptr;
    if (m_lpEnumerator) {
        m_lpEnumerator->Release();
        m_lpEnumerator = nullptr;
    }
    return lpDataObject;
}

void COleDataObject::Release()
{
    if (m_lpEnumerator) {
        m_lpEnumerator->Release();
        m_lpEnumerator = nullptr;
    }
    if (m_lpDataObject && m_bAutoRelease) m_lpDataObject->Release();
    m_lpDataObject = nullptr;
}

BOOL COleDataObject::AttachClipboard()
{
    LPDATAOBJECT lpDataObject = nullptr;
    if (FAILED(OleGetClipboard(&lpDataObject)) || lpDataObject == nullptr) return FALSE;
    Attach(lpDataObject, TRUE);
    return TRUE;
}

LPDATAOBJECT COleDataObject::GetIDataObject(BOOL bAddRef)
{
    if (m_lpDataObject && bAddRef) m_lpDataObject->AddRef();
    return m_lpDataObject;
}

// Calling this again restarts the listing from the first format.
void COleDataObject::BeginEnumFormats()
{
    if (m_lpEnumerator) {
        m_lpEnumerator->Release();
        m_lpEnumerator = nullptr;
    }
    if (m_lpDataObject) m_lpDataObject->EnumFormatEtc(DATADIR_GET, &m_lpEnumerator);
}

BOOL COleDataObject::GetNextFormat(LPFORMATETC lpFormatEtc)
{
    if (m_lpEnumerator == nullptr || lpFormatEtc == nullptr) return FALSE;
    ULONG n = 0;
    if (m_lpEnumerator->Next(1, lpFormatEtc, &n) != S_OK || n != 1) return FALSE;
    // Target devices are not kept: the reader gets the screen's form.
    if (lpFormatEtc->ptd) {
        CoTaskMemFree(lpFormatEtc->ptd);
        lpFormatEtc->ptd = nullptr;
    }
    return TRUE;
}

namespace {

// The cfFormat argument wins over the one inside lpFormatEtc, while tymed is used only when
// lpFormatEtc is null.
FORMATETC Asked(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc, DWORD tymed)
{
    FORMATETC fmt = lpFormatEtc ? *lpFormatEtc : FORMATETC { cfFormat, nullptr, DVASPECT_CONTENT, -1, tymed };
    fmt.cfFormat = cfFormat;
    return fmt;
}

} // namespace

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (m_lpDataObject == nullptr) return FALSE;
    FORMATETC fmt = Asked(cfFormat, lpFormatEtc, TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_FILE | TYMED_GDI | TYMED_MFPICT | TYMED_ENHMF);
    return m_lpDataObject->QueryGetData(&fmt) == S_OK;
}

BOOL COleDataObject::GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc)
{
    if (m_lpDataObject == nullptr || lpStgMedium == nullptr) return FALSE;
    FORMATETC fmt = Asked(cfFormat, lpFormatEtc, TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_FILE | TYMED_GDI | TYMED_MFPICT | TYMED_ENHMF);
    *lpStgMedium = STGMEDIUM {};
    return SUCCEEDED(m_lpDataObject->GetData(&fmt, lpStgMedium));
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (m_lpDataObject == nullptr) return nullptr;
    FORMATETC fmt = Asked(cfFormat, lpFormatEtc, TYMED_HGLOBAL);
    // A caller's lpFormatEtc may name other media, so the request is narrowed to global memory
    // again.
    fmt.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium {};
    if (FAILED(m_lpDataObject->GetData(&fmt, &medium))) return nullptr;
    if (medium.tymed != TYMED_HGLOBAL) {
        ReleaseStgMedium(&medium);
        return nullptr;
    }
    // With no pUnkForRelease the receiver owns the block, so it goes out as it is and the caller
    // must free it.
    if (medium.pUnkForRelease == nullptr) return medium.hGlobal;
    // Memory the giver keeps: take a copy.
    HGLOBAL hCopy = DuplicateGlobal(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return hCopy;
}

CFile *COleDataObject::GetFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (m_lpDataObject == nullptr) return nullptr;
    FORMATETC fmt = Asked(cfFormat, lpFormatEtc, TYMED_ISTREAM | TYMED_HGLOBAL);
    // A caller's TYMED_HGLOBAL | TYMED_FILE becomes TYMED_HGLOBAL here; TYMED_FILE alone becomes 0
    // and ends in null without asking the data object.
    fmt.tymed &= TYMED_ISTREAM | TYMED_HGLOBAL;
    STGMEDIUM medium {};
    if (fmt.tymed == 0 || FAILED(m_lpDataObject->GetData(&fmt, &medium))) return nullptr;
    CFile *pFile = nullptr;
    if (medium.tymed == TYMED_ISTREAM && medium.pstm != nullptr) {
        // ReleaseStgMedium below drops the medium's own reference, so the file needs one more to
        // keep the stream alive.
        medium.pstm->AddRef();
        auto *pStreamFile = new COleStreamFile(medium.pstm);
        pStreamFile->SeekToBegin();
        pFile = pStreamFile;
    } else if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
        // The bytes, in a memory file of the caller's own.
        auto *pMemFile = new CMemFile();
        SIZE_T n = GlobalBlockSize(medium.hGlobal);
        if (n > 0) {
            const void *p = GlobalBlockLock(medium.hGlobal);
            if (p) pMemFile->Write(p, static_cast<UINT>(n));
            GlobalBlockUnlock(medium.hGlobal);
        }
        pMemFile->SeekToBegin();
        pFile = pMemFile;
    }
    ReleaseStgMedium(&medium);
    return pFile;
}
