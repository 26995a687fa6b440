// The library's own COM objects: the template library's object root and
// interface map count their references and answer QueryInterface. Internal.
#pragma once
#include <atlcom.h>

namespace oleimpl {

// References counted atomically: the objects are shared between threads.
typedef ATL::CComObjectRootEx<ATL::CComMultiThreadModelNoCS> ObjectRoot;

// A new object made with its state, holding its first reference; null when
// out of memory. The objects are CComObjectNoLock: what the library hands
// out never keeps a program's module loaded.
template <class T, class... Args> ATL::CComObjectNoLock<T> *NewObject(Args &&...args)
{
    auto *p = new (std::nothrow) ATL::CComObjectNoLock<T>(std::in_place, std::forward<Args>(args)...);
    if (p != nullptr) p->AddRef();
    return p;
}

} // namespace oleimpl
