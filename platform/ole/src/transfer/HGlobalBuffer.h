// The bytes of an in-memory stream or byte array: a global memory block
// with a size of its own (the block may be larger, as it grows ahead).
// Shared by a stream and its clones. Internal.
#pragma once
#include "GlobalMemory.h"
#include <mutex>

namespace oleimpl {

class HGlobalBuffer {
public:
    // Takes hGlobal (null: a new block); frees it at the end if bDelete.
    HGlobalBuffer(HGLOBAL hGlobal, bool bDelete);
    ~HGlobalBuffer();
    HGlobalBuffer(const HGlobalBuffer &) = delete;
    HGlobalBuffer &operator=(const HGlobalBuffer &) = delete;

    bool IsValid() const { return m_hGlobal != nullptr; }
    HGLOBAL Handle() const { return m_hGlobal; }
    ULONGLONG Size();
    // Bytes read (fewer at the end).
    ULONG ReadAt(ULONGLONG offset, void *pv, ULONG cb);
    // S_OK, or STG_E_MEDIUMFULL when the block cannot grow.
    HRESULT WriteAt(ULONGLONG offset, const void *pv, ULONG cb);
    HRESULT SetSize(ULONGLONG cb);

private:
    HRESULT Reserve(ULONGLONG cb);

    std::mutex m_mutex;
    HGLOBAL m_hGlobal;
    bool m_bDelete;
    ULONGLONG m_size;
};

} // namespace oleimpl
