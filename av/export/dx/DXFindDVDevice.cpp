/*
 * Binds video input devices in turn and keeps the first whose filter has an output pin of
 * interleaved DV. Find starts the enumeration, Visit judges one device through a pin visitor built
 * on PinCarriesDV, and m_found carries the match from Visit back to Find.
 */
#include "export/dx/DXFindDVDevice.h"
#include "export/dx/DXPinVisitor.h"
#include <oleauto.h>
#include <uuids.h>

namespace QuarnAV::DX {
namespace {

bool IsDVType(const AM_MEDIA_TYPE &mt) { return mt.majortype == MEDIATYPE_Interleaved && mt.subtype == MEDIASUBTYPE_dvsd; }

// Stops at the first output pin of interleaved DV.
class CDXFindDVOutput : public CDXVisitPinDir {
public:
    HRESULT VisitOutput(IPin *pPin) override { return PinCarriesDV(pPin) == S_OK ? 2 : 0; }
};

} // namespace

HRESULT PinCarriesDV(IPin *pPin)
{
    if (!pPin) return E_POINTER;
    AM_MEDIA_TYPE connected {};
    // A connected pin is judged by its connection's type alone; the types it offers count only
    // when this call fails, as it does on an unconnected pin.
    if (SUCCEEDED(pPin->ConnectionMediaType(&connected))) {
        const bool dv = IsDVType(connected);
        FreeMediaType(connected);
        return dv ? S_OK : S_FALSE;
    }
    IEnumMediaTypes *types = nullptr;
    HRESULT hr = pPin->EnumMediaTypes(&types);
    if (FAILED(hr)) return hr;
    if (!types) return S_FALSE;
    bool dv = false;
    AM_MEDIA_TYPE *mt = nullptr;
    ULONG fetched = 0;
    // The loop ends at the first match, and each fetched type is deleted before the next, the
    // matching one included.
    while (!dv && types->Next(1, &mt, &fetched) == S_OK && mt) {
        dv = IsDVType(*mt);
        DeleteMediaType(mt);
        mt = nullptr;
    }
    types->Release();
    return dv ? S_OK : S_FALSE;
}

HRESULT CDXFindDVDevice::Visit(IMoniker *pMoniker)
{
    CComPtr<IBaseFilter> filter;
    HRESULT hr = pMoniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void **>(&filter));
    if (FAILED(hr)) return hr;
    CDXFindDVOutput dvOutput;
    // Only the 2 passed on from VisitOutput marks a match; a failed pin walk skips the device like
    // one without DV.
    if (dvOutput.VisitPins(filter) != 2) return 0;
    m_found = CDXFilter(filter, L"");
    IPropertyBag *bag = nullptr;
    hr = pMoniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void **>(&bag));
    if (FAILED(hr)) return hr;
    VARIANT name;
    VariantInit(&name);
    // The name is optional: without a readable string the device still counts as found.
    if (SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR && name.bstrVal)
        m_found.SetFriendlyName(name.bstrVal);
    VariantClear(&name);
    bag->Release();
    return 2;
}

HRESULT CDXFindDVDevice::Find(CDXFilter &filter)
{
    m_found = CDXFilter();
    const HRESULT hr = Enumerate(CLSID_VideoInputDeviceCategory, 0);
    if (FAILED(hr)) return hr;
    if (!m_found) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    filter = m_found;
    m_found = CDXFilter();
    return S_OK;
}

HRESULT CDXFindDVDevice::StaticFind(CDXFilter &filter)
{
    CDXFindDVDevice finder;
    return finder.Find(filter);
}

} // namespace QuarnAV::DX
