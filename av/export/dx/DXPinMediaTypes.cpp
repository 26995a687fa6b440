/*
 * Reads a pin's information and walks the media types it offers. VisitMediaTypes holds the pin
 * while the enumeration base fetches types through GetEnum and frees them through Delete.
 * CDXPinVisitMediaTypes turns each type into a typed call for its format block once the block's
 * size has been checked, and the small visitors at the end override one such call and keep the
 * answer in a member. What a visit receives belongs to the walk, so visitors copy the values they
 * need.
 */
#include "export/dx/DXPinMediaTypes.h"

#include "export/dx/DXMediaType.h"

#include <afx.h>
#include <objbase.h>
#include <readingif.h>
#include <uuids.h>
#include <winerror.h>

#include <cstring>

namespace QuarnAV::DX {

CDXPinInfo::CDXPinInfo(const CDXPinInfo& other) : PIN_INFO(other)
{
    // The base copy duplicated the filter pointer without counting it, and the destructor releases
    // it once per object.
    if (pFilter)
        pFilter->AddRef();
}

CDXPinInfo& CDXPinInfo::operator=(const CDXPinInfo& other)
{
    if (this == &other)
        return *this;
    // Adding before releasing matters when both objects hold the same filter: the release could
    // otherwise drop its last reference.
    if (other.pFilter)
        other.pFilter->AddRef();
    if (pFilter)
        pFilter->Release();
    static_cast<PIN_INFO&>(*this) = other;
    return *this;
}

CDXPinInfo::~CDXPinInfo()
{
    if (pFilter)
        pFilter->Release();
}

HRESULT CDXPinInfo::GetName(CString& name) const
{
    try {
        // The length is bounded by the array, so a name that fills it without a terminator is not
        // read past its end.
        name = CString(achName, int(wcsnlen(achName, MAX_PIN_NAME)));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CDXPin::GetInfo(CDXPinInfo& info) const
{
    if (!m_pin)
        return E_FAIL;
    // QueryPinInfo overwrites pFilter with a new counted reference, so the old one must be
    // released first.
    if (info.pFilter) {
        info.pFilter->Release();
        info.pFilter = nullptr;
    }
    return m_pin->QueryPinInfo(&info);
}

HRESULT CDXPin::GetId(CString& id) const
{
    if (!m_pin)
        return E_FAIL;
    LPWSTR text = nullptr;
    const HRESULT hr = m_pin->QueryId(&text);
    if (FAILED(hr))
        return hr;
    try {
        id = text ? text : L"";
    } catch (...) {
        // The identifier is task memory the caller must free, also when the string assignment
        // throws.
        CoTaskMemFree(text);
        return E_OUTOFMEMORY;
    }
    CoTaskMemFree(text);
    return S_OK;
}

HRESULT CDXMediaTypeVisitor::GetEnum(IEnumMediaTypes** types)
{
    if (!types)
        return E_POINTER;
    if (!m_pin)
        return E_FAIL;
    return m_pin->EnumMediaTypes(types);
}

HRESULT CDXMediaTypeVisitor::Delete(AM_MEDIA_TYPE* type)
{
    if (!m_pin)
        return E_FAIL;
    return CDXMediaType::Delete(type);
}

HRESULT CDXMediaTypeVisitor::VisitMediaTypes(IPin* pin)
{
    if (!pin)
        return E_FAIL;
    // GetEnum and Delete fail without a pin, so it is set before the enumeration and dropped only
    // after it.
    m_pin = pin;
    const HRESULT hr = Enumerate(10);
    m_pin.Release();
    return hr;
}

namespace {

// The format block as T, or null when it is too short to be one.
template <class T>
const T* Block(const AM_MEDIA_TYPE& type)
{
    return type.pbFormat && type.cbFormat >= sizeof(T) ? reinterpret_cast<const T*>(type.pbFormat) : nullptr;
}

// An MPEG video block: its fixed part and the sequence header it says
// follows, all inside the block; a header that claims more is no block.
template <class T, class Header>
const T* MpegBlock(const AM_MEDIA_TYPE& type, const Header T::*sequence)
{
    const T* block = Block<T>(type);
    if (!block)
        return nullptr;
    // The subtraction can't wrap, because Block has made sure that the whole structure, and so the
    // start of its sequence header, fits. For MPEG1VIDEOINFO the start is 96, so a block of 120
    // bytes allows a sequence header of up to 24.
    const size_t start = size_t(reinterpret_cast<const BYTE*>(&(block->*sequence)) - type.pbFormat);
    return block->cbSequenceHeader <= type.cbFormat - start ? block : nullptr;
}

} // namespace

HRESULT CDXPinVisitMediaTypes::Visit(AM_MEDIA_TYPE* type)
{
    if (!type)
        return 0;
    const HRESULT hr = Visit(static_cast<const AM_MEDIA_TYPE&>(*type));
    // A non-zero answer to the whole type, stop or failure, keeps the format block from being
    // visited.
    if (hr != 0)
        return hr;
    const GUID& format = type->formattype;
    if (IsEqualGUID(format, FORMAT_DvInfo)) {
        if (auto* dv = Block<DVINFO>(*type))
            return Visit(*dv);
    } else if (IsEqualGUID(format, FORMAT_MPEGVideo)) {
        if (auto* mpeg = MpegBlock(*type, &MPEG1VIDEOINFO::bSequenceHeader))
            return Visit(*mpeg);
    } else if (IsEqualGUID(format, FORMAT_MPEG2Video)) {
        if (auto* mpeg = MpegBlock(*type, &MPEG2VIDEOINFO::dwSequenceHeader))
            return Visit(*mpeg);
    } else if (IsEqualGUID(format, FORMAT_VideoInfo)) {
        if (auto* video = Block<VIDEOINFOHEADER>(*type))
            return Visit(*video);
    } else if (IsEqualGUID(format, FORMAT_VideoInfo2)) {
        if (auto* video = Block<VIDEOINFOHEADER2>(*type))
            return Visit(*video);
    } else if (IsEqualGUID(format, FORMAT_WaveFormatEx)) {
        if (auto* sound = Block<WAVEFORMATEX>(*type))
            return Visit(*sound);
    }
    return 0;
}

HRESULT CDXPinGetMajorType::GetMajorType(IPin* pin, GUID& major)
{
    // Reset on each call, so that a visitor used again can't report an earlier pin's type.
    m_found = false;
    m_major = GUID_NULL;
    const HRESULT hr = VisitMediaTypes(pin);
    if (FAILED(hr))
        return hr;
    if (!m_found)
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    major = m_major;
    return S_OK;
}

HRESULT CDXPinGetMajorType::StaticGetMajorType(IPin* pin, GUID& major)
{
    CDXPinGetMajorType visitor;
    return visitor.GetMajorType(pin, major);
}

HRESULT CDXPinGetMajorType::Visit(AM_MEDIA_TYPE* type)
{
    if (!type)
        return 0;
    m_major = type->majortype;
    m_found = true;
    // One type is enough, so the walk stops here.
    return 2;
}

HRESULT CDXGetPinPrimaryVideoSize::StaticGet(IPin* pin, SIZE& size)
{
    CDXGetPinPrimaryVideoSize visitor;
    const HRESULT hr = visitor.VisitMediaTypes(pin);
    // The size is written even when the walk fails, as 0 by 0 if no header was reached; the walk's
    // positive stop code becomes S_OK below.
    size = visitor.GetSize();
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CDXGetPinPrimaryVideoSize::Visit(const BITMAPINFOHEADER& header)
{
    // The height is kept as stored, so a top-down bitmap gives a negative one.
    m_size = SIZE { header.biWidth, header.biHeight };
    return 2;
}

bool CDXIsDVPin::StaticIsDV(IPin* pin)
{
    CDXIsDVPin visitor;
    // The result is ignored: a walk that fails before any DV block was seen answers false.
    visitor.VisitMediaTypes(pin);
    return visitor.IsDV();
}

} // namespace QuarnAV::DX
