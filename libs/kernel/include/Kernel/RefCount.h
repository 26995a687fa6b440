// The base of shared objects: a 32-bit reference count, changed atomically, that
// destroys the object through its virtual destructor when it falls to zero.
#pragma once

#include "KernelForward.h"

#include <afxobject.h>

#include <atomic>

namespace Kernel {

class CRefCount : public CArchiveCounted
{
public:
    // A new object, and a copy, start unreferenced: the first holder takes the
    // first reference.
    CRefCount() noexcept = default;
    CRefCount(const CRefCount&) noexcept {}
    // The count belongs to the object, not to its value.
    CRefCount& operator=(const CRefCount&) noexcept { return *this; }
    ~CRefCount() override = default;

    // Both return the new count; Release deletes the object when it reaches 0.
    LONG AddRef() const noexcept { return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    LONG Release() const noexcept;
    LONG GetRefCount() const noexcept { return m_refCount.load(std::memory_order_acquire); }

    // An archive reading the object holds a reference while it reads; a
    // failed read lets it go as a last reference would, a complete one only
    // lowers the count (the caller takes the object as new).
    void HoldForRead() const noexcept override { AddRef(); }
    void EndReadHold(bool bFailed) const noexcept override;

    // The base's own part of an archive: a 32-bit schema and nothing more, since
    // a loaded object is referenced by whoever loads it, not by the file.
    void Serialize(CArchive& ar);

private:
    mutable std::atomic<LONG> m_refCount { 0 };
};

} // namespace Kernel
