/*
 * Manages the lifetime of a media type held in task memory, together with its format block and its
 * counted object reference. The static functions work on raw pointers, and the members apply them
 * to m_type, which is null while the holder is empty. Copying goes through the two Copy overloads,
 * so two holders never share a format block by copying. The bitmap header lookup returns a pointer
 * into the held block, valid only while that block lives.
 */
#include "export/dx/DXMediaType.h"

#include <amvideo.h>
#include <dvdmedia.h>
#include <objbase.h>
#include <readingif.h>
#include <uuids.h>
#include <winerror.h>

#include <cstddef>
#include <cstring>

namespace QuarnAV::DX {

CDXMediaType::CDXMediaType(const CDXMediaType& other)
{
    if (other.m_type)
        Copy(*other.m_type);
}

CDXMediaType& CDXMediaType::operator=(const CDXMediaType& other)
{
    if (this == &other)
        return *this;
    if (other.m_type)
        Copy(*other.m_type);
    else
        Free();
    return *this;
}

AM_MEDIA_TYPE* CDXMediaType::operator=(const AM_MEDIA_TYPE& type)
{
    // Assigning the held type to itself changes nothing; any other source is copied deeply.
    if (&type != m_type)
        Copy(type);
    return m_type;
}

void CDXMediaType::Attach(AM_MEDIA_TYPE* type)
{
    Free();
    m_type = type;
}

AM_MEDIA_TYPE* CDXMediaType::Detach()
{
    // Ownership passes to the caller, who must free the type; the destructor then finds null.
    AM_MEDIA_TYPE* type = m_type;
    m_type = nullptr;
    return type;
}

HRESULT CDXMediaType::CreateEmpty()
{
    Free();
    return Alloc(&m_type);
}

HRESULT CDXMediaType::Free()
{
    Delete(m_type);
    m_type = nullptr;
    return S_OK;
}

HRESULT CDXMediaType::FreeMembers()
{
    return FreeMembers(m_type);
}

HRESULT CDXMediaType::Copy(const AM_MEDIA_TYPE& source)
{
    // The source may live inside the held type's own blocks: copy first.
    AM_MEDIA_TYPE* copy = nullptr;
    const HRESULT hr = Copy(source, &copy);
    // The old type goes even when the copy failed; copy is then null and the holder ends up empty.
    Free();
    m_type = copy;
    return hr;
}

HRESULT CDXMediaType::Alloc(AM_MEDIA_TYPE** type)
{
    if (!type)
        return E_POINTER;
    *type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!*type)
        return E_OUTOFMEMORY;
    // Zeroed members let FreeMembers and Delete run on a type that was never filled in.
    std::memset(*type, 0, sizeof(AM_MEDIA_TYPE));
    return S_OK;
}

HRESULT CDXMediaType::Copy(const AM_MEDIA_TYPE& source, AM_MEDIA_TYPE** copy)
{
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    AM_MEDIA_TYPE* made = nullptr;
    HRESULT hr = Alloc(&made);
    if (FAILED(hr))
        return hr;
    *made = source;
    // The struct assignment also copied the source's block pointer. It is cleared here so that the
    // copy never refers to memory it doesn't own, and a source with only a size or only a pointer
    // yields a copy with neither.
    made->pbFormat = nullptr;
    made->cbFormat = 0;
    if (source.cbFormat != 0 && source.pbFormat) {
        made->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source.cbFormat));
        if (!made->pbFormat) {
            // Only the struct is freed: its pUnk has no reference of its own yet, so Delete would
            // release one that belongs to the source.
            CoTaskMemFree(made);
            return E_OUTOFMEMORY;
        }
        std::memcpy(made->pbFormat, source.pbFormat, source.cbFormat);
        made->cbFormat = source.cbFormat;
    }
    if (made->pUnk)
        made->pUnk->AddRef();
    *copy = made;
    return S_OK;
}

HRESULT CDXMediaType::FreeMembers(AM_MEDIA_TYPE* type)
{
    if (!type)
        return S_OK;
    if (type->pUnk) {
        type->pUnk->Release();
        type->pUnk = nullptr;
    }
    if (type->pbFormat)
        CoTaskMemFree(type->pbFormat);
    type->pbFormat = nullptr;
    type->cbFormat = 0;
    return S_OK;
}

HRESULT CDXMediaType::Delete(AM_MEDIA_TYPE* type)
{
    if (!type)
        return S_OK;
    // The members go first, because their pointers are stored in the struct freed next.
    FreeMembers(type);
    CoTaskMemFree(type);
    return S_OK;
}

HRESULT CDXMediaType::GetBitmapInfoHeaderOffset(UINT& offset) const
{
    if (!m_type)
        return E_FAIL;
    static_assert(offsetof(VIDEOINFOHEADER, bmiHeader) == 48);
    static_assert(offsetof(VIDEOINFOHEADER2, bmiHeader) == 72);
    const GUID& format = m_type->formattype;
    // The MPEG structures begin with the plain video header of their generation, so each shares
    // its offset.
    if (IsEqualGUID(format, FORMAT_MPEGVideo) || IsEqualGUID(format, FORMAT_VideoInfo))
        offset = 48;
    else if (IsEqualGUID(format, FORMAT_MPEG2Video) || IsEqualGUID(format, FORMAT_VideoInfo2))
        offset = 72;
    else
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    return S_OK;
}

HRESULT CDXMediaType::GetBitmapInfoHeader(BITMAPINFOHEADER** header)
{
    if (!header)
        return E_INVALIDARG;
    *header = nullptr;
    // At offset 48 the 40-byte header needs a block of at least 88 bytes, at offset 72 at least
    // 112.
    UINT offset = 0;
    const HRESULT hr = GetBitmapInfoHeaderOffset(offset);
    if (FAILED(hr))
        return hr;
    // A format block too short to hold the header has none.
    if (!m_type->pbFormat || m_type->cbFormat < offset + sizeof(BITMAPINFOHEADER))
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    *header = reinterpret_cast<BITMAPINFOHEADER*>(m_type->pbFormat + offset);
    return S_OK;
}

HRESULT CDXMediaType::GetBitmapInfoHeader(const BITMAPINFOHEADER** header) const
{
    if (!header)
        return E_INVALIDARG;
    BITMAPINFOHEADER* found = nullptr;
    // The other overload alters nothing in the holder, so the cast merely reuses its lookup; on
    // failure found stays null and so does the caller's pointer.
    const HRESULT hr = const_cast<CDXMediaType*>(this)->GetBitmapInfoHeader(&found);
    *header = found;
    return hr;
}

} // namespace QuarnAV::DX
