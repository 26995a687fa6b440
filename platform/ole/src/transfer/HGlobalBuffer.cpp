/*
 * Keeps a growable byte array in a global memory block, with the logical size tracked apart from
 * the block's capacity. Reads stop at the logical size; writes and size increases go through
 * Reserve and clear any gap before the new end. Size, ReadAt, WriteAt and SetSize take the mutex,
 * which is not recursive, so Reserve takes none and must be called with it held.
 */
#include "HGlobalBuffer.h"
#include <objidl.h>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace oleimpl {

HGlobalBuffer::HGlobalBuffer(HGLOBAL hGlobal, bool bDelete) : m_hGlobal(hGlobal), m_bDelete(bDelete)
{
    if (m_hGlobal == nullptr) m_hGlobal = GlobalBlockAlloc(0);
    m_size = m_hGlobal ? GlobalBlockSize(m_hGlobal) : 0;
}

HGlobalBuffer::~HGlobalBuffer()
{
    if (m_bDelete && m_hGlobal) GlobalBlockFree(m_hGlobal);
}

ULONGLONG HGlobalBuffer::Size()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_size;
}

ULONG HGlobalBuffer::ReadAt(ULONGLONG offset, void *pv, ULONG cb)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (offset >= m_size || cb == 0) return 0;
    ULONG n = static_cast<ULONG>(std::min<ULONGLONG>(cb, m_size - offset));
    auto *p = static_cast<BYTE *>(GlobalBlockLock(m_hGlobal));
    if (p == nullptr) return 0;
    memcpy(pv, p + offset, n);
    GlobalBlockUnlock(m_hGlobal);
    return n;
}

HRESULT HGlobalBuffer::Reserve(ULONGLONG cb)
{
    SIZE_T have = GlobalBlockSize(m_hGlobal);
    if (cb <= have) return S_OK;
    // This limit also keeps the growth sum below from overflowing. With 100 bytes held, asking for
    // 101 reserves 150, asking for 400 reserves 400.
    if (cb > SIZE_MAX / 2) return STG_E_MEDIUMFULL;
    // Grow ahead so that many small writes copy the bytes few times.
    SIZE_T want = std::max<SIZE_T>(static_cast<SIZE_T>(cb), have + have / 2);
    if (GlobalBlockResize(m_hGlobal, want)) return S_OK;
    // When the generous size cannot be had, the exact one may still fit.
    return GlobalBlockResize(m_hGlobal, static_cast<SIZE_T>(cb)) ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT HGlobalBuffer::WriteAt(ULONGLONG offset, const void *pv, ULONG cb)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (cb == 0) return S_OK;
    if (offset > ULLONG_MAX - cb) return STG_E_MEDIUMFULL;
    ULONGLONG end = offset + cb;
    HRESULT hr = Reserve(end);
    if (FAILED(hr)) return hr;
    auto *p = static_cast<BYTE *>(GlobalBlockLock(m_hGlobal));
    if (p == nullptr) return STG_E_MEDIUMFULL;
    // A gap left by writing past the end reads as zeros.
    if (offset > m_size) memset(p + m_size, 0, static_cast<size_t>(offset - m_size));
    memcpy(p + offset, pv, cb);
    GlobalBlockUnlock(m_hGlobal);
    if (end > m_size) m_size = end;
    return S_OK;
}

HRESULT HGlobalBuffer::SetSize(ULONGLONG cb)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (cb > m_size) {
        HRESULT hr = Reserve(cb);
        if (FAILED(hr)) return hr;
        auto *p = static_cast<BYTE *>(GlobalBlockLock(m_hGlobal));
        if (p != nullptr) {
            // The block may hold old bytes past m_size from an earlier shrink that kept it.
            memset(p + m_size, 0, static_cast<size_t>(cb - m_size));
            GlobalBlockUnlock(m_hGlobal);
        }
    } else if (cb < GlobalBlockSize(m_hGlobal) / 2) {
        // Of a 100-byte block, a size of 40 gives memory back and 60 does not. A failed shrink is
        // ignored, as the larger block still serves.
        GlobalBlockResize(m_hGlobal, static_cast<SIZE_T>(cb));
    }
    m_size = cb;
    return S_OK;
}

} // namespace oleimpl
