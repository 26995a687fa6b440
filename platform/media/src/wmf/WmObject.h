// What the format layer's COM objects share: atomic reference counts, making
// an object with its first reference, and text handed out through a
// caller's buffer.
#pragma once

#include <atlcom.h>
#include <wmsdkidl.h>

#include <new>
#include <string>
#include <utility>

namespace wmf {

typedef ATL::CComObjectRootEx<ATL::CComMultiThreadModelNoCS> ObjectRoot;

// A new object made with its state, holding its first reference; null when
// out of memory.
template <class T, class... Args> ATL::CComObjectNoLock<T> *NewObject(Args &&...args)
{
    auto *p = new (std::nothrow) ATL::CComObjectNoLock<T>(std::in_place, std::forward<Args>(args)...);
    if (p != nullptr) p->AddRef();
    return p;
}

// With a null buffer, *count gets the length with the terminator; a buffer
// below it gives ASF_E_BUFFERTOOSMALL with *count set.
template <class Count> HRESULT CopyText(const std::wstring &text, WCHAR *buffer, Count *count)
{
    if (count == nullptr) return E_POINTER;
    const size_t needed = text.size() + 1;
    if (needed > size_t(Count(~Count(0)))) return E_UNEXPECTED;
    if (buffer == nullptr) {
        *count = Count(needed);
        return S_OK;
    }
    if (*count < needed) {
        *count = Count(needed);
        return ASF_E_BUFFERTOOSMALL;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = L'\0';
    *count = Count(needed);
    return S_OK;
}

} // namespace wmf
