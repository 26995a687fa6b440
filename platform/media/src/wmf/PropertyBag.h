// Named, typed values in the order they were first set: the store behind
// stream configurations' property vaults and the codecs' enumeration
// settings.
#pragma once

#include <wmsdkidl.h>

#include <string>
#include <vector>

namespace wmf {

class PropertyBag
{
public:
    HRESULT Get(LPCWSTR name, WMT_ATTR_DATATYPE *type, BYTE *value, DWORD *size) const;
    HRESULT Set(LPCWSTR name, WMT_ATTR_DATATYPE type, const BYTE *value, DWORD size);
    HRESULT GetByIndex(DWORD index, LPWSTR name, DWORD *nameLength, WMT_ATTR_DATATYPE *type, BYTE *value,
                       DWORD *size) const;
    DWORD Count() const { return DWORD(m_entries.size()); }
    void Clear() { m_entries.clear(); }
    // A DWORD or BOOL value, or the fallback when absent or of another size.
    DWORD GetDword(LPCWSTR name, DWORD fallback) const;

private:
    struct Entry {
        std::wstring name;
        WMT_ATTR_DATATYPE type;
        std::vector<BYTE> value;
    };
    const Entry *Find(LPCWSTR name) const;
    static HRESULT CopyValue(const Entry &entry, WMT_ATTR_DATATYPE *type, BYTE *value, DWORD *size);

    std::vector<Entry> m_entries;
};

} // namespace wmf
