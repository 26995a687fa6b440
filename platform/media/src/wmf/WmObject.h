// What the format layer's COM objects share: COM's own object root and
// maker (atomic reference counts, an object made with its first reference),
// and text handed out through a caller's buffer.
#pragma once

#include <com/ComObject.h>
#include <wmsdkidl.h>

#include <string>

namespace wmf {

using oleimpl::NewObject;
using oleimpl::ObjectRoot;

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
