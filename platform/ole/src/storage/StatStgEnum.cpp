// The enumerator of a storage's elements: a snapshot taken when asked for.
#include "com/ComInternal.h"
#include "StatStgEnum.h"
#include <atomic>
#include <memory>

namespace oleimpl {

namespace {

class StatStgEnum final : public IEnumSTATSTG {
public:
    explicit StatStgEnum(std::shared_ptr<const std::vector<StatItem>> items) : m_items(std::move(items)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override
    {
        if (ppv == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IEnumSTATSTG) {
            *ppv = static_cast<IEnumSTATSTG *>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    STDMETHODIMP Next(ULONG celt, STATSTG *rgelt, ULONG *pceltFetched) override
    {
        if (pceltFetched) *pceltFetched = 0;
        if (rgelt == nullptr || (celt > 1 && pceltFetched == nullptr)) return STG_E_INVALIDPOINTER;
        ULONG n = 0;
        while (n < celt && m_pos < m_items->size()) {
            const StatItem &item = (*m_items)[m_pos];
            rgelt[n] = item.st;
            rgelt[n].pwcsName = TaskStringDup(item.name);
            if (rgelt[n].pwcsName == nullptr) {
                for (ULONG i = 0; i < n; ++i) CoTaskMemFree(rgelt[i].pwcsName);
                return STG_E_INSUFFICIENTMEMORY;
            }
            ++m_pos;
            ++n;
        }
        if (pceltFetched) *pceltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG celt) override
    {
        size_t left = m_items->size() - m_pos;
        if (celt > left) {
            m_pos = m_items->size();
            return S_FALSE;
        }
        m_pos += celt;
        return S_OK;
    }
    STDMETHODIMP Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumSTATSTG **ppenum) override
    {
        if (ppenum == nullptr) return STG_E_INVALIDPOINTER;
        auto *p = new (std::nothrow) StatStgEnum(m_items);
        if (p == nullptr) return E_OUTOFMEMORY;
        p->m_pos = m_pos;
        p->AddRef();
        *ppenum = p;
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs { 0 };
    std::shared_ptr<const std::vector<StatItem>> m_items;
    size_t m_pos = 0;
};

} // namespace

HRESULT MakeStatStgEnum(std::vector<StatItem> items, IEnumSTATSTG **ppenum)
{
    auto *p = new (std::nothrow) StatStgEnum(std::make_shared<const std::vector<StatItem>>(std::move(items)));
    if (p == nullptr) return E_OUTOFMEMORY;
    p->AddRef();
    *ppenum = p;
    return S_OK;
}

} // namespace oleimpl
