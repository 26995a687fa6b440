// The layer's small COM objects (class factories, enumerators, monikers):
// a reference count that starts at 1 for the maker, and the enumerator of a
// list made when it was asked for.
#pragma once
#include <objbase.h>
#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace vn::dshow {

template <class Interface> class CountedObject : public Interface {
public:
    virtual ~CountedObject() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == __uuidof(Interface) || Also(riid)) {
            *ppv = static_cast<Interface *>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_cRef); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = --m_cRef;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

protected:
    // Further interfaces the object is (its interface's bases).
    virtual bool Also(REFIID) { return false; }

private:
    std::atomic<LONG> m_cRef { 1 };
};

// Hands out each entry as an item with a reference (make answers null when
// out of memory).
template <class Enumerator, class Item, class Entry> class ListEnumerator : public CountedObject<Enumerator> {
public:
    typedef Item *(*Make)(const Entry &entry);
    ListEnumerator(std::vector<Entry> entries, Make make) : m_entries(std::move(entries)), m_make(make) {}

    HRESULT STDMETHODCALLTYPE Next(ULONG count, Item **items, ULONG *pcFetched) override
    {
        if (!items) return E_POINTER;
        if (!pcFetched && count > 1) return E_INVALIDARG;
        ULONG fetched = 0;
        while (fetched < count && m_position < m_entries.size()) {
            Item *item = m_make(m_entries[m_position]);
            if (!item) break;
            ++m_position;
            items[fetched++] = item;
        }
        if (pcFetched) *pcFetched = fetched;
        return fetched == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        m_position = std::min<size_t>(m_entries.size(), m_position + count);
        return m_position < m_entries.size() ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(Enumerator **ppEnum) override
    {
        if (!ppEnum) return E_POINTER;
        auto *copy = new (std::nothrow) ListEnumerator(m_entries, m_make);
        if (!copy) return E_OUTOFMEMORY;
        copy->m_position = m_position;
        *ppEnum = copy;
        return S_OK;
    }

private:
    std::vector<Entry> m_entries;
    Make m_make;
    size_t m_position { 0 };
};

} // namespace vn::dshow
