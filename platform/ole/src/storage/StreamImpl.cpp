// A stream of a compound file.
#include "com/ComInternal.h"
#include "StreamImpl.h"
#include <vntext.h>
#include <algorithm>

namespace oleimpl {

// Serves IStream calls on one stream element by moving bytes between the caller and the content of
// a node held through a shared pointer. Calls that use the element take the document's mutex,
// refuse with STG_E_REVERTED once it is reverted, then check the access mode where data moves.
// Writes change the node at once and mark the document dirty, so Commit and Revert have nothing to
// carry out. Clones share the node, but each keeps its own position.
StreamImpl::StreamImpl(std::shared_ptr<Docfile> doc, std::shared_ptr<Node> node, DWORD mode) : ElementBase(std::move(doc), std::move(node), mode) {}

// Write passes the end position it would reach and SetSize the requested length, both before the
// content changes, so a refusal leaves the stream as it was. With 512-byte sectors 0xFFFFFFFF
// still passes and 0x100000000 does not.
HRESULT StreamImpl::CheckSize(ULONGLONG size) const
{
    // A file of 512-byte sectors keeps stream sizes in 32 bits.
    if (m_doc->sectorShift == 9 && size > 0xFFFFFFFFULL) return STG_E_MEDIUMFULL;
    return S_OK;
}

STDMETHODIMP StreamImpl::Read(void *pv, ULONG cb, ULONG *pcbRead)
{
    // Cleared before any check, so a failing call reports zero bytes.
    if (pcbRead) *pcbRead = 0;
    if (pv == nullptr && cb != 0) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    if (m_bReverted) return STG_E_REVERTED;
    if (!CanRead()) return STG_E_ACCESSDENIED;
    size_t got = 0;
    HRESULT hr = m_node->content.Read(m_pos, pv, cb, got);
    if (FAILED(hr)) return hr;
    // Advances by what was delivered, not by cb, so a short read leaves the position just after
    // its last byte.
    m_pos += got;
    if (pcbRead) *pcbRead = static_cast<ULONG>(got);
    return S_OK;
}

STDMETHODIMP StreamImpl::Write(const void *pv, ULONG cb, ULONG *pcbWritten)
{
    if (pcbWritten) *pcbWritten = 0;
    if (pv == nullptr && cb != 0) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    if (m_bReverted) return STG_E_REVERTED;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    // An empty write still needs write access, but must not mark the document dirty.
    if (cb == 0) return S_OK;
    HRESULT hr = CheckSize(m_pos + cb);
    if (FAILED(hr)) return hr;
    hr = m_node->content.Write(m_pos, pv, cb);
    if (FAILED(hr)) return hr;
    // Reached only after the content took the data; a failed write leaves both the flag and the
    // position alone.
    m_doc->dirty = true;
    m_pos += cb;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
}

STDMETHODIMP StreamImpl::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER *plibNewPosition)
{
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    if (m_bReverted) return STG_E_REVERTED;
    LONGLONG base;
    switch (dwOrigin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(m_pos); break;
    case STREAM_SEEK_END: base = static_cast<LONGLONG>(m_node->content.Size()); break;
    default: return STG_E_INVALIDFUNCTION;
    }
    LONGLONG move = dlibMove.QuadPart;
    // The limit is compared before adding, since signed overflow is undefined. From base 100 a
    // move of -30 gives 70, while -101 is refused and the position stays. Positions past the end
    // are accepted.
    if ((move > 0 && base > LLONG_MAX - move) || base + move < 0) return STG_E_INVALIDFUNCTION;
    m_pos = static_cast<ULONGLONG>(base + move);
    if (plibNewPosition) plibNewPosition->QuadPart = m_pos;
    return S_OK;
}

STDMETHODIMP StreamImpl::SetSize(ULARGE_INTEGER libNewSize)
{
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    if (m_bReverted) return STG_E_REVERTED;
    if (!CanWrite()) return STG_E_ACCESSDENIED;
    HRESULT hr = CheckSize(libNewSize.QuadPart);
    if (FAILED(hr)) return hr;
    // An unchanged size returns early and leaves the dirty flag alone. The position is not
    // adjusted here, even when the stream shrinks.
    if (libNewSize.QuadPart == m_node->content.Size()) return S_OK;
    hr = m_node->content.SetSize(libNewSize.QuadPart);
    if (SUCCEEDED(hr)) m_doc->dirty = true;
    return hr;
}

STDMETHODIMP StreamImpl::CopyTo(IStream *pstm, ULARGE_INTEGER cb, ULARGE_INTEGER *pcbRead, ULARGE_INTEGER *pcbWritten)
{
    if (pcbRead) pcbRead->QuadPart = 0;
    if (pcbWritten) pcbWritten->QuadPart = 0;
    if (pstm == nullptr) return STG_E_INVALIDPOINTER;
    std::vector<BYTE> buf(1 << 16);
    ULONGLONG done = 0, written = 0;
    HRESULT hr = S_OK;
    // Copies in blocks of 65536 bytes: 150000 bytes go as 65536, 65536 and 18928. Each Read takes
    // the lock for itself and moves this stream's position; reading nothing ends the loop with
    // success.
    while (done < cb.QuadPart) {
        ULONG want = static_cast<ULONG>(std::min<ULONGLONG>(buf.size(), cb.QuadPart - done));
        ULONG got = 0;
        hr = Read(buf.data(), want, &got);
        if (FAILED(hr) || got == 0) break;
        done += got;
        // The target may be a stream of this same file: write without the lock.
        ULONG put = 0;
        hr = pstm->Write(buf.data(), got, &put);
        written += put;
        if (FAILED(hr)) break;
        // A target that reports success but takes fewer bytes ends the copy as an error; done then
        // exceeds written, and both counts are still returned.
        if (put != got) {
            hr = STG_E_MEDIUMFULL;
            break;
        }
    }
    if (pcbRead) pcbRead->QuadPart = done;
    if (pcbWritten) pcbWritten->QuadPart = written;
    return hr;
}

STDMETHODIMP StreamImpl::Commit(DWORD)
{
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    return m_bReverted ? STG_E_REVERTED : S_OK;
}

STDMETHODIMP StreamImpl::Revert()
{
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    return m_bReverted ? STG_E_REVERTED : S_OK;
}

STDMETHODIMP StreamImpl::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }
STDMETHODIMP StreamImpl::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }

STDMETHODIMP StreamImpl::Stat(STATSTG *pstatstg, DWORD grfStatFlag)
{
    if (pstatstg == nullptr) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    if (m_bReverted) return STG_E_REVERTED;
    *pstatstg = STATSTG {};
    if (!(grfStatFlag & STATFLAG_NONAME)) {
        // The name is a task allocation that the caller must free; STATFLAG_NONAME leaves the
        // pointer null.
        pstatstg->pwcsName = TaskStringDup(VnUtf16ToWide(m_node->name));
        if (pstatstg->pwcsName == nullptr) return STG_E_INSUFFICIENTMEMORY;
    }
    pstatstg->type = STGTY_STREAM;
    pstatstg->cbSize.QuadPart = m_node->content.Size();
    pstatstg->grfMode = m_mode;
    return S_OK;
}

STDMETHODIMP StreamImpl::Clone(IStream **ppstm)
{
    if (ppstm == nullptr) return STG_E_INVALIDPOINTER;
    *ppstm = nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    if (m_bReverted) return STG_E_REVERTED;
    auto *p = NewObject<StreamImpl>(m_doc, m_node, m_mode);
    if (p == nullptr) return STG_E_INSUFFICIENTMEMORY;
    // Only the starting position is copied; later seeks on either stream do not move the other.
    p->m_pos = m_pos;
    *ppstm = p;
    return S_OK;
}

} // namespace oleimpl
