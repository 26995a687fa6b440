/*
 * Passes the pins of one filter to overridable visit functions, narrowing the call in layers.
 * VisitPins holds the filter while the base class walks, because GetEnum and Delete fail without
 * one. CDXVisitPinDir then splits by direction, and CDXVisitPinType looks up category and major
 * type before it calls the three-argument overloads.
 */
#include "export/dx/DXPinVisitor.h"
#include <uuids.h>

namespace QuarnAV::DX {

HRESULT CDXPinVisitor::GetEnum(IEnumPins **ppEnum)
{
    if (!ppEnum) return E_POINTER;
    if (!m_pFilter) return E_FAIL;
    return m_pFilter->EnumPins(ppEnum);
}

HRESULT CDXPinVisitor::Delete(IPin *pPin)
{
    if (!m_pFilter) return E_FAIL;
    if (pPin) pPin->Release();
    return S_OK;
}

HRESULT CDXPinVisitor::VisitPins(IBaseFilter *pFilter)
{
    if (!pFilter) return E_FAIL;
    // The walk keeps its own reference, so a visit may drop the caller's without the filter going
    // away before the final Release.
    pFilter->AddRef();
    m_pFilter = pFilter;
    const HRESULT hr = Enumerate(10);
    m_pFilter = nullptr;
    pFilter->Release();
    return hr;
}

HRESULT CDXVisitPinDir::Visit(IPin *pPin)
{
    PIN_DIRECTION dir;
    const HRESULT hr = pPin->QueryDirection(&dir);
    if (FAILED(hr)) return hr;
    return dir == PINDIR_INPUT ? VisitInput(pPin) : VisitOutput(pPin);
}

HRESULT CDXVisitPinType::VisitInput(IPin *pPin)
{
    // The cast picks the three-argument overload by its signature. That overload is virtual, so
    // the call through the pointer still reaches a derived class's override.
    return DoVisit(pPin, static_cast<TypedVisit>(&CDXVisitPinType::VisitInput));
}

HRESULT CDXVisitPinType::VisitOutput(IPin *pPin)
{
    return DoVisit(pPin, static_cast<TypedVisit>(&CDXVisitPinType::VisitOutput));
}

HRESULT CDXVisitPinType::DoVisit(IPin *pPin, TypedVisit member)
{
    GUID category = GUID_NULL;
    bool hasCategory = false;
    IKsPropertySet *props = nullptr;
    if (SUCCEEDED(pPin->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void **>(&props))) && props) {
        DWORD returned = 0;
        hasCategory = SUCCEEDED(props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, sizeof(GUID), &returned))
            && returned == sizeof(GUID);
        props->Release();
    }
    GUID type = GUID_NULL;
    // PinMajorType can succeed and still leave GUID_NULL, for a pin that offers no types, so both
    // are tested before the type counts as known.
    const bool hasType = SUCCEEDED(PinMajorType(pPin, &type)) && type != GUID_NULL;
    return (this->*member)(pPin, hasCategory ? &category : nullptr, hasType ? &type : nullptr);
}

HRESULT PinMajorType(IPin *pPin, GUID *pMajorType)
{
    if (!pPin || !pMajorType) return E_POINTER;
    *pMajorType = GUID_NULL;
    AM_MEDIA_TYPE mt {};
    if (SUCCEEDED(pPin->ConnectionMediaType(&mt))) {
        *pMajorType = mt.majortype;
        // Frees only what the structure points to, as mt itself is on the stack; the enumerated
        // type below was allocated whole and needs DeleteMediaType.
        FreeMediaType(mt);
        return S_OK;
    }
    IEnumMediaTypes *types = nullptr;
    HRESULT hr = pPin->EnumMediaTypes(&types);
    if (FAILED(hr) || !types) return FAILED(hr) ? hr : S_FALSE;
    AM_MEDIA_TYPE *first = nullptr;
    ULONG fetched = 0;
    if (types->Next(1, &first, &fetched) == S_OK && first) {
        *pMajorType = first->majortype;
        DeleteMediaType(first);
    }
    types->Release();
    return S_OK;
}

} // namespace QuarnAV::DX
