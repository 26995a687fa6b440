/*
 * Copies, compares and frees media types together with the format block and the interface they
 * own. The free functions do the work on the plain structure, and CMediaType builds on them so
 * that each object has its own block and reference. Its constructors set the fields to defaults
 * before Set, which frees the old contents before it copies the new ones.
 */
#include <dshowbase/MediaType.h>
#include <cstring>
#include <new>

void WINAPI FreeMediaType(AM_MEDIA_TYPE &mt)
{
    // Frees what the structure owns but not the structure itself. The fields are cleared
    // afterwards, so a second call does nothing.
    if (mt.cbFormat != 0 || mt.pbFormat) CoTaskMemFree(mt.pbFormat);
    mt.cbFormat = 0;
    mt.pbFormat = nullptr;
    if (mt.pUnk) {
        mt.pUnk->Release();
        mt.pUnk = nullptr;
    }
}

void WINAPI DeleteMediaType(AM_MEDIA_TYPE *pmt)
{
    if (!pmt) return;
    FreeMediaType(*pmt);
    CoTaskMemFree(pmt);
}

HRESULT WINAPI CopyMediaType(AM_MEDIA_TYPE *pmtTarget, const AM_MEDIA_TYPE *pmtSource)
{
    // The target is overwritten without being freed, so it must own nothing on entry.
    if (!pmtTarget || !pmtSource) return E_POINTER;
    *pmtTarget = *pmtSource;
    // A block whose pointer is missing is copied as none.
    if (pmtSource->cbFormat != 0 && pmtSource->pbFormat) {
        // The plain assignment above left the target pointing at the source's block; a block of
        // its own keeps the two from being freed twice.
        pmtTarget->pbFormat = static_cast<BYTE *>(CoTaskMemAlloc(pmtSource->cbFormat));
        if (!pmtTarget->pbFormat) {
            pmtTarget->cbFormat = 0;
            return E_OUTOFMEMORY;
        }
        std::memcpy(pmtTarget->pbFormat, pmtSource->pbFormat, pmtSource->cbFormat);
    } else {
        pmtTarget->cbFormat = 0;
        pmtTarget->pbFormat = nullptr;
    }
    if (pmtTarget->pUnk) pmtTarget->pUnk->AddRef();
    return S_OK;
}

AM_MEDIA_TYPE *WINAPI CreateMediaType(const AM_MEDIA_TYPE *pSrc)
{
    auto *pmt = static_cast<AM_MEDIA_TYPE *>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!pmt) return nullptr;
    if (FAILED(CopyMediaType(pmt, pSrc))) {
        // Only the outer block is freed. The failed copy holds pUnk without a reference of its
        // own, so DeleteMediaType would release the source's.
        CoTaskMemFree(pmt);
        return nullptr;
    }
    return pmt;
}

CMediaType::CMediaType() { InitMediaType(); }

CMediaType::CMediaType(const GUID *type)
{
    InitMediaType();
    majortype = *type;
}

CMediaType::CMediaType(const AM_MEDIA_TYPE &mt, HRESULT *phr)
{
    // Has to come first: Set frees what the fields hold, and until now they hold nothing valid.
    InitMediaType();
    HRESULT hr = Set(mt);
    if (phr) *phr = hr;
}

CMediaType::CMediaType(const CMediaType &mt)
{
    InitMediaType();
    Set(mt);
}

CMediaType::~CMediaType() { FreeMediaType(*this); }

CMediaType &CMediaType::operator=(const CMediaType &mt)
{
    Set(mt);
    return *this;
}

CMediaType &CMediaType::operator=(const AM_MEDIA_TYPE &mt)
{
    Set(mt);
    return *this;
}

bool CMediaType::operator==(const CMediaType &mt) const
{
    // The lengths are compared before the bytes, so memcmp stays within both blocks. Sample size,
    // flags and pUnk play no part in equality.
    return majortype == mt.majortype && subtype == mt.subtype && formattype == mt.formattype && cbFormat == mt.cbFormat
        && (cbFormat == 0 || std::memcmp(pbFormat, mt.pbFormat, cbFormat) == 0);
}

// The cast picks the other overload; without it this would call itself forever.
HRESULT CMediaType::Set(const CMediaType &mt) { return Set(static_cast<const AM_MEDIA_TYPE &>(mt)); }

HRESULT CMediaType::Set(const AM_MEDIA_TYPE &mt)
{
    // Setting a type to itself would free the block before it is copied.
    if (&mt == this) return S_OK;
    FreeMediaType(*this);
    HRESULT hr = CopyMediaType(this, &mt);
    // The fields are reset rather than freed, because a failed copy has taken no reference on
    // pUnk.
    if (FAILED(hr)) InitMediaType();
    return hr;
}

void CMediaType::SetSampleSize(ULONG sz)
{
    // A size of 0 stands for samples of varying size.
    if (sz == 0) {
        SetVariableSize();
    } else {
        bFixedSizeSamples = TRUE;
        lSampleSize = sz;
    }
}

BYTE *CMediaType::AllocFormatBuffer(ULONG length)
{
    if (length == 0) return nullptr;
    // A block of the right length is used again, only zeroed.
    if (cbFormat == length) {
        std::memset(pbFormat, 0, length);
        return pbFormat;
    }
    auto *p = static_cast<BYTE *>(CoTaskMemAlloc(length));
    if (!p) return nullptr;
    std::memset(p, 0, length);
    // The old block goes only once the new one exists, so running out of memory leaves the format
    // as it was.
    ResetFormatBuffer();
    pbFormat = p;
    cbFormat = length;
    return p;
}

BYTE *CMediaType::ReallocFormatBuffer(ULONG length)
{
    if (length == 0) return nullptr;
    auto *p = static_cast<BYTE *>(CoTaskMemAlloc(length));
    if (!p) return nullptr;
    std::memset(p, 0, length);
    // Copies the shorter of the two lengths. Growing from 40 to 88 bytes keeps the 40 and leaves
    // 48 zeros; shrinking from 88 to 40 keeps the first 40.
    if (pbFormat) std::memcpy(p, pbFormat, cbFormat < length ? cbFormat : length);
    ResetFormatBuffer();
    pbFormat = p;
    cbFormat = length;
    return p;
}

BOOL CMediaType::SetFormat(const BYTE *pFormat, ULONG length)
{
    if (length && !pFormat) return FALSE;
    if (length == 0) {
        ResetFormatBuffer();
        return TRUE;
    }
    if (!AllocFormatBuffer(length)) return FALSE;
    std::memcpy(pbFormat, pFormat, length);
    return TRUE;
}

void CMediaType::ResetFormatBuffer()
{
    if (pbFormat) CoTaskMemFree(pbFormat);
    pbFormat = nullptr;
    cbFormat = 0;
}

void CMediaType::InitMediaType()
{
    std::memset(static_cast<AM_MEDIA_TYPE *>(this), 0, sizeof(AM_MEDIA_TYPE));
    lSampleSize = 1;
    bFixedSizeSamples = TRUE;
}

// An open subtype alone does not make a type partial, so AgreeMediaType tries such a type as it
// stands.
BOOL CMediaType::IsPartiallySpecified() const { return majortype == GUID_NULL || formattype == GUID_NULL; }

BOOL CMediaType::MatchesPartial(const CMediaType *ppartial) const
{
    if (ppartial->majortype != GUID_NULL && majortype != ppartial->majortype) return FALSE;
    if (ppartial->subtype != GUID_NULL && subtype != ppartial->subtype) return FALSE;
    // Once the format type is given, the block must match too: a partial type with no block
    // refuses a candidate with one of 88 bytes. With the format type open, the block is ignored.
    if (ppartial->formattype != GUID_NULL) {
        if (formattype != ppartial->formattype) return FALSE;
        if (cbFormat != ppartial->cbFormat) return FALSE;
        if (cbFormat && std::memcmp(pbFormat, ppartial->pbFormat, cbFormat) != 0) return FALSE;
    }
    return TRUE;
}
