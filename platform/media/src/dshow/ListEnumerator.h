// The enumerator of a list made when it was asked for: hands out each entry
// as an item with a reference. A COM object of COM's own object root, made
// with oleimpl::NewObject.
#pragma once
#include <com/ComObject.h>
#include <algorithm>
#include <vector>

namespace vn::dshow {

// Make answers null when out of memory.
template <class Enumerator, class Item, class Entry>
class ListEnumerator : public oleimpl::ObjectRoot, public Enumerator {
public:
    typedef Item *(*Make)(const Entry &entry);
    ListEnumerator(std::vector<Entry> entries, Make make) : m_entries(std::move(entries)), m_make(make) {}

    BEGIN_COM_MAP(ListEnumerator)
        COM_INTERFACE_ENTRY(Enumerator)
    END_COM_MAP()

    // A new enumerator with its first reference; null when out of memory.
    static Enumerator *New(std::vector<Entry> entries, Make make)
    {
        return oleimpl::NewObject<ListEnumerator>(std::move(entries), make);
    }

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
        auto *copy = oleimpl::NewObject<ListEnumerator>(m_entries, m_make);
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
