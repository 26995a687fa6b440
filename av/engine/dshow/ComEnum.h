// One walk over any COM enumeration (pins of a filter, devices of a
// category, media types of a pin): the derived visitor opens the
// enumeration, visits each element and frees it; a visit other than 0 ends
// the walk with that value.
#pragma once
#include <strmif.h>
#include <afxexcept.h>
#include <new>

namespace QuarnAV::DX {

template <class E, class T> class CComEnum {
public:
    virtual HRESULT GetEnum(E **ppEnum) = 0;
    virtual HRESULT Visit(T *) { return 0; }
    virtual HRESULT Delete(T *pItem) = 0;
    virtual HRESULT VisitCache(T **ppItems, ULONG count);
    virtual ~CComEnum() = default;

    // Fetches batchSize elements at a time; S_FALSE when there is nothing
    // to enumerate.
    HRESULT Enumerate(ULONG batchSize);
};

template <class E, class T> HRESULT CComEnum<E, T>::VisitCache(T **ppItems, ULONG count)
{
    for (ULONG i = 0; i < count; ++i) {
        const HRESULT hr = Visit(ppItems[i]);
        if (hr != 0) return hr;
    }
    return 0;
}

template <class E, class T> HRESULT CComEnum<E, T>::Enumerate(ULONG batchSize)
{
    E *pEnum = nullptr;
    HRESULT hr = GetEnum(&pEnum);
    if (FAILED(hr)) return hr;
    if (!pEnum) return S_FALSE;
    hr = pEnum->Reset();
    if (FAILED(hr)) {
        pEnum->Release();
        return hr;
    }
    T **ppItems = nullptr;
    try {
        ppItems = new T *[batchSize == 0 ? 1 : batchSize];
    } catch (const std::bad_alloc &) {
        pEnum->Release();
        return E_OUTOFMEMORY;
    } catch (CMemoryException *e) {
        e->Delete();
        pEnum->Release();
        return E_OUTOFMEMORY;
    }
    for (;;) {
        ULONG fetched = 0;
        hr = pEnum->Next(batchSize, ppItems, &fetched);
        if (FAILED(hr)) break;
        if (fetched == 0) {
            hr = 0;
            break;
        }
        // An enumerator never hands out more than asked for; trust no more.
        if (fetched > batchSize) fetched = batchSize;
        hr = VisitCache(ppItems, fetched);
        for (ULONG i = 0; i < fetched; ++i) Delete(ppItems[i]);
        if (hr != 0) break;
    }
    delete[] ppItems;
    pEnum->Release();
    return hr;
}

} // namespace QuarnAV::DX
