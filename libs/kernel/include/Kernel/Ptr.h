// The holding pointer of reference-counted objects. Every store takes the new
// reference before the old one goes, so assigning the object already held, or one
// that only the old object keeps alive, is safe.
#pragma once

#include "KernelForward.h"

#include <utility>

namespace Kernel {

template <class T>
class CPtr
{
public:
    CPtr() noexcept = default;
    CPtr(std::nullptr_t) noexcept {}
    CPtr(T* p) noexcept : m_p(p) { AddRef(m_p); }
    CPtr(const CPtr& other) noexcept : CPtr(other.m_p) {}
    CPtr(CPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    template <class U>
    CPtr(const CPtr<U>& other) noexcept : CPtr(other.Get()) {}
    ~CPtr() { ReleaseOld(m_p); }

    CPtr& operator=(T* p) noexcept
    {
        AddRef(p);
        // The held pointer changes before the old object can go, so nothing its
        // destructor reaches sees a dangling pointer here.
        ReleaseOld(std::exchange(m_p, p));
        return *this;
    }
    CPtr& operator=(const CPtr& other) noexcept { return *this = other.m_p; }
    CPtr& operator=(CPtr&& other) noexcept
    {
        if (this != &other)
            ReleaseOld(std::exchange(m_p, std::exchange(other.m_p, nullptr)));
        return *this;
    }
    template <class U>
    CPtr& operator=(const CPtr<U>& other) noexcept { return *this = other.Get(); }

    // Stores null, then releases what was held.
    void Reset() noexcept { ReleaseOld(std::exchange(m_p, nullptr)); }

    // Takes over a reference the caller already holds, releasing the old object.
    void Attach(T* p) noexcept { ReleaseOld(std::exchange(m_p, p)); }
    // Hands the held reference to the caller and stores null.
    [[nodiscard]] T* Detach() noexcept { return std::exchange(m_p, nullptr); }

    // For a callee that stores an object already carrying a reference for this
    // holder: releases what is held and hands out the address of the now null
    // pointer.
    T** OutParam() noexcept
    {
        Reset();
        return &m_p;
    }

    T* Get() const noexcept { return m_p; }
    operator T*() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

    void Swap(CPtr& other) noexcept { std::swap(m_p, other.m_p); }

private:
    static void AddRef(T* p) noexcept
    {
        if (p)
            p->AddRef();
    }
    static void ReleaseOld(T* p) noexcept
    {
        if (p)
            p->Release();
    }

    T* m_p { nullptr };
};

} // namespace Kernel
