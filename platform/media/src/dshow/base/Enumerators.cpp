/*
 * Lists a filter's pins and a pin's media types by asking the filter or pin anew at each position,
 * rather than from a copy made at the start. Each enumerator therefore holds a reference to what
 * it lists. The pin enumerator also remembers the filter's pin version and refuses to go on once
 * that changes, until Reset takes the new one.
 */
#include "dshow/base/Enumerators.h"
#include <com/ComObject.h>

namespace vn::dshow {
namespace {

class PinEnumerator : public oleimpl::ObjectRoot, public IEnumPins {
public:
    explicit PinEnumerator(CBaseFilter *filter) : m_filter(filter)
    {
        m_filter->AddRef();
        m_version = m_filter->GetPinVersion();
    }
    ~PinEnumerator() { m_filter->Release(); }

    BEGIN_COM_MAP(PinEnumerator)
        COM_INTERFACE_ENTRY(IEnumPins)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE Next(ULONG cPins, IPin **ppPins, ULONG *pcFetched) override
    {
        if (!ppPins) return E_POINTER;
        // Without a count the caller could not tell how many entries were filled, so it may ask
        // for one at most.
        if (pcFetched) *pcFetched = 0;
        else if (cPins > 1) return E_INVALIDARG;
        // After a change the position may stand for another pin, so going on could repeat or miss
        // one.
        if (m_version != m_filter->GetPinVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
        ULONG fetched = 0;
        while (fetched < cPins && m_position < m_filter->GetPinCount()) {
            CBasePin *pin = m_filter->GetPin(m_position++);
            if (!pin) break;
            ppPins[fetched] = pin;
            pin->AddRef();
            ++fetched;
        }
        if (pcFetched) *pcFetched = fetched;
        return fetched == cPins ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG cPins) override
    {
        if (m_version != m_filter->GetPinVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
        const int count = m_filter->GetPinCount();
        // Widened because cPins can be as large as 4,294,967,295, which an int sum cannot hold.
        // With 2 pins and position 1, skipping 1 lands on the end with S_OK; skipping 2 stops
        // there with S_FALSE.
        if (static_cast<long long>(m_position) + cPins > count) {
            m_position = count;
            return S_FALSE;
        }
        m_position += static_cast<int>(cPins);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        // Taking the current version is what brings an outdated enumerator back into use.
        m_version = m_filter->GetPinVersion();
        m_position = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumPins **ppEnum) override
    {
        if (!ppEnum) return E_POINTER;
        auto *copy = oleimpl::NewObject<PinEnumerator>(m_filter);
        if (!copy) return E_OUTOFMEMORY;
        // The constructor took the filter's current version. Overwriting it keeps the clone of an
        // outdated enumerator outdated as well, since its position is just as old.
        copy->m_version = m_version;
        copy->m_position = m_position;
        *ppEnum = copy;
        return S_OK;
    }

private:
    CBaseFilter *m_filter;
    LONG m_version;
    int m_position { 0 };
};

// Keeps no version: a pin whose types change while they are listed is simply asked for the next
// position.
class MediaTypeEnumerator : public oleimpl::ObjectRoot, public IEnumMediaTypes {
public:
    explicit MediaTypeEnumerator(CBasePin *pin) : m_pin(pin) { m_pin->AddRef(); }
    ~MediaTypeEnumerator() { m_pin->Release(); }

    BEGIN_COM_MAP(MediaTypeEnumerator)
        COM_INTERFACE_ENTRY(IEnumMediaTypes)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE Next(ULONG count, AM_MEDIA_TYPE **ppMediaTypes, ULONG *pcFetched) override
    {
        if (!ppMediaTypes) return E_POINTER;
        if (pcFetched) *pcFetched = 0;
        else if (count > 1) return E_INVALIDARG;
        ULONG fetched = 0;
        while (fetched < count) {
            CMediaType mt;
            // Anything but S_OK ends the list, VFW_S_NO_MORE_ITEMS included.
            if (m_pin->GetMediaType(m_position, &mt) != S_OK) break;
            ++m_position;
            // Allocated for the caller, who frees it with DeleteMediaType as TryMediaTypes does.
            AM_MEDIA_TYPE *copy = CreateMediaType(&mt);
            if (!copy) break;
            ppMediaTypes[fetched++] = copy;
        }
        if (pcFetched) *pcFetched = fetched;
        return fetched == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        // A pin does not tell how many types it has, so each skipped one is asked for. Skipping 3
        // of 2 leaves the position at 2 and answers S_FALSE.
        for (ULONG i = 0; i < count; ++i) {
            CMediaType mt;
            if (m_pin->GetMediaType(m_position, &mt) != S_OK) return S_FALSE;
            ++m_position;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumMediaTypes **ppEnum) override
    {
        if (!ppEnum) return E_POINTER;
        auto *copy = oleimpl::NewObject<MediaTypeEnumerator>(m_pin);
        if (!copy) return E_OUTOFMEMORY;
        copy->m_position = m_position;
        *ppEnum = copy;
        return S_OK;
    }

private:
    CBasePin *m_pin;
    int m_position { 0 };
};

} // namespace

HRESULT NewPinEnumerator(CBaseFilter *pFilter, IEnumPins **ppEnum)
{
    if (!ppEnum) return E_POINTER;
    *ppEnum = oleimpl::NewObject<PinEnumerator>(pFilter);
    // The new object already carries the caller's reference, so none is added.
    return *ppEnum ? S_OK : E_OUTOFMEMORY;
}

HRESULT NewMediaTypeEnumerator(CBasePin *pPin, IEnumMediaTypes **ppEnum)
{
    if (!ppEnum) return E_POINTER;
    *ppEnum = oleimpl::NewObject<MediaTypeEnumerator>(pPin);
    return *ppEnum ? S_OK : E_OUTOFMEMORY;
}

} // namespace vn::dshow
