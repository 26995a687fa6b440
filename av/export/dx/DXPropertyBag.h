// A device moniker's property bag, read as text.
#pragma once

#include <afxstr.h>
#include <strmif.h>

namespace QuarnAV::DX {

class CDXPropertyBag
{
public:
    CDXPropertyBag() = default;
    explicit CDXPropertyBag(IPropertyBag* bag) : m_bag(bag)
    {
        if (m_bag)
            m_bag->AddRef();
    }
    CDXPropertyBag(const CDXPropertyBag& other) : CDXPropertyBag(other.m_bag) {}
    CDXPropertyBag& operator=(const CDXPropertyBag& other);
    ~CDXPropertyBag();

    // The property in its text form (numbers too); empty when it cannot be read.
    HRESULT Get(LPCWSTR name, CString& value) const;
    HRESULT Get(LPCWSTR name, GUID* value) const;
    // Binds the moniker's storage as a property bag.
    static HRESULT FromMoniker(IMoniker* moniker, CDXPropertyBag& bag);

private:
    IPropertyBag* m_bag { nullptr };
};

} // namespace QuarnAV::DX
