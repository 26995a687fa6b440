// CCompositeFilterParams: a list of adjustments applied in order; entries may
// be lists themselves. The list owns its entries.
#pragma once

#include "FilterParams.h"

#include <memory>
#include <vector>

class CCompositeFilterParams : public CFilterParams
{
    DECLARE_SERIAL(CCompositeFilterParams)
public:
    CCompositeFilterParams() = default;
    CCompositeFilterParams(const CCompositeFilterParams& other);
    CCompositeFilterParams& operator=(const CCompositeFilterParams&) = delete;
    ~CCompositeFilterParams() override = default;

    int GetType() const override { return TypeComposite; }
    CCompositeFilterParams* Clone() const override { return new CCompositeFilterParams(*this); }
    CEffectFilter* CreateFilter() const override;
    // All entries can (an empty list too).
    bool CanApplyAtDrawTime() const override;
    bool IsComposite() const override { return true; }
    bool IsEqual(const CFilterParams& other) const override;
    void Serialize(CArchive& ar) override;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    CFilterParams* GetAt(int index) const { return m_entries[static_cast<size_t>(index)].get(); }
    // Takes the entry.
    void Add(CFilterParams* pEntry);

private:
    std::vector<std::unique_ptr<CFilterParams>> m_entries;
};
