/*
 * Keeps named values in a vector and finds them by a linear, case-sensitive search. Replacing a
 * value leaves it in its place, so indexes hold until the bag is cleared. Reads share one size
 * protocol: a null buffer asks for the byte count, and a short one fails and reports it. Nothing
 * is locked here, so a bag shared between threads needs its owner's lock, as StreamConfig holds
 * around its vault.
 */
#include "wmf/PropertyBag.h"

#include "wmf/WmObject.h"

#include <cstring>

namespace wmf {

namespace {

// The sizes the fixed types must have; strings and binary values any.
bool SizeFitsType(WMT_ATTR_DATATYPE type, DWORD size)
{
    switch (type) {
    case WMT_TYPE_DWORD:
    case WMT_TYPE_BOOL:
        return size == 4;
    case WMT_TYPE_QWORD:
        return size == 8;
    case WMT_TYPE_WORD:
        return size == 2;
    case WMT_TYPE_GUID:
        return size == sizeof(GUID);
    case WMT_TYPE_STRING:
        return size % sizeof(WCHAR) == 0;
    case WMT_TYPE_BINARY:
        return true;
    }
    return false;
}

} // namespace

const PropertyBag::Entry *PropertyBag::Find(LPCWSTR name) const
{
    for (const Entry &e : m_entries)
        if (e.name == name) return &e;
    return nullptr;
}

// The type is filled in even when the buffer proves too small. For a 4-byte value and *size of 2,
// *size becomes 4 and no bytes are copied.
HRESULT PropertyBag::CopyValue(const Entry &entry, WMT_ATTR_DATATYPE *type, BYTE *value, DWORD *size)
{
    if (size == nullptr) return E_POINTER;
    if (type != nullptr) *type = entry.type;
    const DWORD needed = DWORD(entry.value.size());
    if (value == nullptr) {
        *size = needed;
        return S_OK;
    }
    if (*size < needed) {
        *size = needed;
        return ASF_E_BUFFERTOOSMALL;
    }
    // An empty vector may give a null data pointer, which memcpy must not be handed.
    if (needed != 0) std::memcpy(value, entry.value.data(), needed);
    *size = needed;
    return S_OK;
}

HRESULT PropertyBag::Get(LPCWSTR name, WMT_ATTR_DATATYPE *type, BYTE *value, DWORD *size) const
{
    if (name == nullptr) return E_INVALIDARG;
    const Entry *e = Find(name);
    if (e == nullptr) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    return CopyValue(*e, type, value, size);
}

HRESULT PropertyBag::Set(LPCWSTR name, WMT_ATTR_DATATYPE type, const BYTE *value, DWORD size)
{
    if (name == nullptr || name[0] == L'\0' || (value == nullptr && size != 0) || !SizeFitsType(type, size))
        return E_INVALIDARG;
    // Copied before the search, so a failed allocation leaves an existing entry as it was.
    std::vector<BYTE> bytes(value, value + size);
    for (Entry &e : m_entries)
        if (e.name == name) {
            e.type = type;
            e.value = std::move(bytes);
            return S_OK;
        }
    m_entries.push_back(Entry { name, type, std::move(bytes) });
    return S_OK;
}

HRESULT PropertyBag::GetByIndex(DWORD index, LPWSTR name, DWORD *nameLength, WMT_ATTR_DATATYPE *type, BYTE *value,
                                DWORD *size) const
{
    if (index >= m_entries.size()) return E_INVALIDARG;
    const Entry &e = m_entries[index];
    HRESULT hr = CopyText(e.name, name, nameLength);
    if (FAILED(hr)) return hr;
    return CopyValue(e, type, value, size);
}

DWORD PropertyBag::GetDword(LPCWSTR name, DWORD fallback) const
{
    const Entry *e = Find(name);
    // Only the size is tested, so a 4-byte binary or string value is read as a number too.
    if (e == nullptr || e->value.size() != 4) return fallback;
    DWORD v = 0;
    std::memcpy(&v, e->value.data(), 4);
    return v;
}

} // namespace wmf
