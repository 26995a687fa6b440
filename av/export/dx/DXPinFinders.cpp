/*
 * Finds pins of one filter, and answers from them whether the filter gives audio or DV. A finder's
 * Find resets its state, keeps the criteria in members and calls VisitPins; the overrides in the
 * header pass on only pins of the wanted direction to the check method, which records a match and
 * answers 2. Find then turns the recorded match into the result or into kNotFound. The two filter
 * questions at the end are built on the search by type.
 */
#include "export/dx/DXPinFinders.h"

#include "export/dx/DXFindDVDevice.h"

#include <objbase.h>
#include <uuids.h>
#include <winerror.h>

namespace QuarnAV::DX {

namespace {

HRESULT HandOut(CComPtr<IPin>& found, IPin** pin)
{
    // Detach gives the finder's reference to the caller, who must release the pin.
    if (!found)
        return kNotFound;
    *pin = found.Detach();
    return S_OK;
}

} // namespace

HRESULT GetPinId(IPin* pin, CString& id)
{
    id.Empty();
    if (!pin)
        return E_FAIL;
    LPWSTR text = nullptr;
    const HRESULT hr = pin->QueryId(&text);
    if (FAILED(hr))
        return hr;
    id = text ? text : L"";
    CoTaskMemFree(text);
    return S_OK;
}

HRESULT CDXFindPinFromIndex::Find(IBaseFilter* filter, int index, bool input, IPin** pin)
{
    if (!filter || !pin)
        return E_FAIL;
    *pin = nullptr;
    m_index = index;
    m_input = input;
    m_count = 0;
    m_found.Release();
    const HRESULT hr = VisitPins(filter);
    if (FAILED(hr))
        return hr;
    return HandOut(m_found, pin);
}

HRESULT CDXFindPinFromIndex::StaticFind(IBaseFilter* filter, int index, bool input, IPin** pin)
{
    CDXFindPinFromIndex finder;
    return finder.Find(filter, index, input, pin);
}

HRESULT CDXFindPinFromIndex::CheckPin(IPin* pin)
{
    // Only pins of the wanted direction are counted, from zero. For index 1 the first such pin
    // compares 0 and moves the count to 1, and the second matches. A negative index matches none.
    if (m_count++ != m_index)
        return 0;
    m_found = pin;
    return 2;
}

HRESULT CDXFindPinFromId::Find(IBaseFilter* filter, LPCWSTR id, bool input, IPin** pin)
{
    if (!filter || !pin)
        return E_FAIL;
    *pin = nullptr;
    m_id = id ? id : L"";
    m_input = input;
    m_found.Release();
    const HRESULT hr = VisitPins(filter);
    if (FAILED(hr))
        return hr;
    return HandOut(m_found, pin);
}

HRESULT CDXFindPinFromId::StaticFind(IBaseFilter* filter, LPCWSTR id, bool input, IPin** pin)
{
    CDXFindPinFromId finder;
    return finder.Find(filter, id, input, pin);
}

HRESULT CDXFindPinFromId::CheckId(IPin* pin)
{
    CString id;
    const HRESULT hr = GetPinId(pin, id);
    if (FAILED(hr))
        return hr;
    if (id.CompareNoCase(m_id) != 0)
        return 0;
    m_found = pin;
    return 2;
}

HRESULT CDXFindPinFromType::Find(IBaseFilter* filter, const GUID* category, const GUID* type, bool input, IPin** pin)
{
    if (!filter || !pin)
        return E_FAIL;
    // Here the pointer is read before it is written: the caller must pass null or a pin it owns,
    // which is released.
    if (*pin) {
        (*pin)->Release();
        *pin = nullptr;
    }
    // The identifiers are borrowed, not copied, so they must outlive the walk.
    m_category = category;
    m_type = type;
    m_input = input;
    m_found.Release();
    const HRESULT hr = VisitPins(filter);
    if (FAILED(hr))
        return hr;
    if (!m_found)
        return kNotFound;
    *pin = m_found.Detach();
    // This may be the walk's 2 instead of S_OK, so callers should test for success, not for
    // equality with S_OK.
    return hr;
}

HRESULT CDXFindPinFromType::StaticFind(IBaseFilter* filter, const GUID* category, const GUID* type, bool input,
                                       IPin** pin)
{
    CDXFindPinFromType finder;
    return finder.Find(filter, category, type, input, pin);
}

HRESULT CDXFindPinFromType::FindType(IPin* pin, const GUID* category, const GUID* type)
{
    auto matches = [](const GUID* wanted, const GUID* reported) {
        // A pin that reports no identifier fails against a wanted one, but passes when none is
        // wanted.
        return !wanted || (reported && IsEqualGUID(*wanted, *reported));
    };
    if (!matches(m_category, category) || !matches(m_type, type))
        return 0;
    m_found = pin;
    return 2;
}

HRESULT CDXFindPinIndexFromPin::Find(IBaseFilter* filter, IPin* pin, bool input, long& index)
{
    if (!filter || !pin)
        return E_FAIL;
    // The pin is recognised by its identifier, not by its address, so the filter may hand out a
    // different interface pointer for it.
    const HRESULT hr = GetPinId(pin, m_id);
    if (FAILED(hr))
        return hr;
    m_input = input;
    m_count = 0;
    m_found = -1;
    // The walk's result is not looked at: a failure before the match also ends as kNotFound.
    VisitPins(filter);
    if (m_found < 0)
        return kNotFound;
    index = m_found;
    return S_OK;
}

HRESULT CDXFindPinIndexFromPin::StaticFind(IBaseFilter* filter, IPin* pin, bool input, long& index)
{
    CDXFindPinIndexFromPin finder;
    return finder.Find(filter, pin, input, index);
}

HRESULT CDXFindPinIndexFromPin::FindPin(IPin* pin)
{
    CString id;
    if (SUCCEEDED(GetPinId(pin, id)) && id == m_id) {
        m_found = m_count;
        return 2;
    }
    // A pin whose identifier can't be read still counts, which keeps the index in step with
    // CDXFindPinFromIndex.
    ++m_count;
    return 0;
}

namespace {

HRESULT FindOutputOfType(IUnknown* filter, const GUID& type, CComPtr<IPin>& pin)
{
    CComQIPtr<IBaseFilter> base(filter);
    // A null filter ends here too, since the query pointer then stays null.
    if (!base)
        return E_NOINTERFACE;
    return CDXFindPinFromType::StaticFind(base, nullptr, &type, false, &pin);
}

} // namespace

HRESULT FilterSupportsAudio(IUnknown* filter)
{
    for (const GUID* type : { &MEDIATYPE_Audio, &MEDIATYPE_Interleaved }) {
        // A fresh pointer for each round, because taking the address of a CComPtr requires it to
        // be empty.
        CComPtr<IPin> pin;
        const HRESULT hr = FindOutputOfType(filter, *type, pin);
        if (SUCCEEDED(hr))
            return S_OK;
        // Only a missing pin leads on to the next type; other failures are reported.
        if (hr != kNotFound)
            return hr;
    }
    return S_FALSE;
}

HRESULT FilterIsDVSource(IUnknown* filter)
{
    CComPtr<IPin> pin;
    const HRESULT hr = FindOutputOfType(filter, MEDIATYPE_Interleaved, pin);
    if (hr == kNotFound)
        return S_FALSE;
    if (FAILED(hr))
        return hr;
    // The search matched the major type only; the DV subtype is checked here, and an error in that
    // check counts as no.
    return PinCarriesDV(pin) == S_OK ? S_OK : S_FALSE;
}

} // namespace QuarnAV::DX
