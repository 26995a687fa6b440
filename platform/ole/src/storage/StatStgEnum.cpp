// The enumerator of a storage's elements: a snapshot taken when asked for.
#include "com/ComInternal.h"
#include "com/ComObject.h"
#include "StatStgEnum.h"
#include <memory>

namespace oleimpl {

namespace {

// Walks a fixed list of storage elements for COM callers. MakeStatStgEnum moves the list into a
// shared constant vector, and clones share that vector while each keeps its own position, so
// moving one enumerator does not disturb another. Names are copied at the moment Next hands them
// out.
class StatStgEnum : public IEnumSTATSTG, public ObjectRoot {
public:
    explicit StatStgEnum(std::shared_ptr<const std::vector<StatItem>> items) : m_items(std::move(items)) {}

    BEGIN_COM_MAP(StatStgEnum)
        COM_INTERFACE_ENTRY_IID(IID_IEnumSTATSTG, IEnumSTATSTG)
    END_COM_MAP()

    STDMETHODIMP Next(ULONG celt, STATSTG *rgelt, ULONG *pceltFetched) override
    {
        if (pceltFetched) *pceltFetched = 0;
        // The count may be left out when one element is asked for, since S_OK or S_FALSE already
        // tells whether it came.
        if (rgelt == nullptr || (celt > 1 && pceltFetched == nullptr)) return STG_E_INVALIDPOINTER;
        ULONG n = 0;
        while (n < celt && m_pos < m_items->size()) {
            const StatItem &item = (*m_items)[m_pos];
            rgelt[n] = item.st;
            // The caller owns this copy and frees it with CoTaskMemFree. If a copy fails, the
            // names made earlier in this call are freed.
            rgelt[n].pwcsName = TaskStringDup(item.name);
            if (rgelt[n].pwcsName == nullptr) {
                for (ULONG i = 0; i < n; ++i) CoTaskMemFree(rgelt[i].pwcsName);
                return STG_E_INSUFFICIENTMEMORY;
            }
            ++m_pos;
            ++n;
        }
        if (pceltFetched) *pceltFetched = n;
        // With five items and the position at 3, Next(4) fills two entries and returns S_FALSE.
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG celt) override
    {
        size_t left = m_items->size() - m_pos;
        // Comparing with what is left keeps m_pos within the list: at 3 of 5, Skip(4) stops at 5.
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
        auto *p = NewObject<StatStgEnum>(m_items);
        if (p == nullptr) return E_OUTOFMEMORY;
        p->m_pos = m_pos;
        *ppenum = p;
        return S_OK;
    }

private:
    std::shared_ptr<const std::vector<StatItem>> m_items;
    size_t m_pos = 0;
};

} // namespace

HRESULT MakeStatStgEnum(std::vector<StatItem> items, IEnumSTATSTG **ppenum)
{
    auto *p = NewObject<StatStgEnum>(std::make_shared<const std::vector<StatItem>>(std::move(items)));
    if (p == nullptr) return E_OUTOFMEMORY;
    *ppenum = p;
    return S_OK;
}

} // namespace oleimpl
