// IStream and ILockBytes over global memory.
#include "transfer/HGlobalBuffer.h"
#include "com/ComInternal.h"
#include "com/ComObject.h"
#include <memory>

namespace oleimpl {

// The private identity that GetHGlobalFromStream and GetHGlobalFromILockBytes
// recognise their own objects by. {5F0C2D3E-8B1A-4E27-9C55-7A1E3B6D9F40}
DEFINE_GUID(IID_VnHGlobalBuffer, 0x5F0C2D3E, 0x8B1A, 0x4E27, 0x9C, 0x55, 0x7A, 0x1E, 0x3B, 0x6D, 0x9F, 0x40);

namespace {

// The buffer behind either object, for the private identity; not counted.
template <class T> HRESULT WINAPI BufferOfObject(void *pv, REFIID, void **ppv, DWORD_PTR)
{
    *ppv = static_cast<T *>(pv)->Buffer();
    return S_OK;
}

// A stream is a position over a shared buffer. Clones hold the same buffer, so they see each
// other's writes and size changes but move separately.
class HGlobalStream : public IStream, public ObjectRoot {
public:
    explicit HGlobalStream(std::shared_ptr<HGlobalBuffer> buffer) : m_buffer(std::move(buffer)) {}

    // A query for the private identity goes to BufferOfObject and yields the bare buffer pointer
    // instead of an interface, which is how BufferOf gets from an object to its memory.
    BEGIN_COM_MAP(HGlobalStream)
        COM_INTERFACE_ENTRY_IID(IID_IStream, IStream)
        COM_INTERFACE_ENTRY_IID(IID_ISequentialStream, IStream)
        COM_INTERFACE_ENTRY_FUNC(IID_VnHGlobalBuffer, 0, BufferOfObject<HGlobalStream>)
    END_COM_MAP()

    HGlobalBuffer *Buffer() const { return m_buffer.get(); }

    STDMETHODIMP Read(void *pv, ULONG cb, ULONG *pcbRead) override
    {
        if (pv == nullptr && cb != 0) return STG_E_INVALIDPOINTER;
        // Reading at the end still succeeds with a short or zero count, so callers must look at
        // pcbRead to notice it.
        ULONG n = m_buffer->ReadAt(m_pos, pv, cb);
        m_pos += n;
        if (pcbRead) *pcbRead = n;
        return S_OK;
    }
    STDMETHODIMP Write(const void *pv, ULONG cb, ULONG *pcbWritten) override
    {
        // Cleared first, so that each failing return below reports nothing written.
        if (pcbWritten) *pcbWritten = 0;
        if (pv == nullptr && cb != 0) return STG_E_INVALIDPOINTER;
        HRESULT hr = m_buffer->WriteAt(m_pos, pv, cb);
        if (FAILED(hr)) return hr;
        // Moves only after the buffer took the whole block; a failed write leaves the position
        // where it was.
        m_pos += cb;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }
    STDMETHODIMP Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER *plibNewPosition) override
    {
        LONGLONG base;
        switch (dwOrigin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(m_pos); break;
        case STREAM_SEEK_END: base = static_cast<LONGLONG>(m_buffer->Size()); break;
        default: return STG_E_INVALIDFUNCTION;
        }
        LONGLONG pos = base + dlibMove.QuadPart;
        // A position before the start is refused and the old one kept: from 10, a move of -11
        // fails. A position past the end is accepted, as the size is not checked here.
        if (pos < 0 || (dlibMove.QuadPart > 0 && pos < base)) return STG_E_INVALIDFUNCTION;
        m_pos = static_cast<ULONGLONG>(pos);
        if (plibNewPosition) plibNewPosition->QuadPart = m_pos;
        return S_OK;
    }
    // The position is left alone, so after shrinking it may lie past the end.
    STDMETHODIMP SetSize(ULARGE_INTEGER libNewSize) override { return m_buffer->SetSize(libNewSize.QuadPart); }
    STDMETHODIMP CopyTo(IStream *pstm, ULARGE_INTEGER cb, ULARGE_INTEGER *pcbRead, ULARGE_INTEGER *pcbWritten) override
    {
        if (pstm == nullptr) return STG_E_INVALIDPOINTER;
        ULONGLONG done = 0, written = 0;
        HRESULT hr = S_OK;
        BYTE buf[16384];
        // Copies in blocks of up to 16384 bytes: 40000 bytes go as 16384, 16384 and 7232. A cb
        // larger than what is left is fine, as the loop stops once the buffer gives no more.
        while (done < cb.QuadPart) {
            ULONG want = static_cast<ULONG>(std::min<ULONGLONG>(sizeof(buf), cb.QuadPart - done));
            ULONG got = m_buffer->ReadAt(m_pos, buf, want);
            if (got == 0) break;
            // Advances before the target is written, so when that write fails the position already
            // lies after the block read, and pcbRead can exceed pcbWritten.
            m_pos += got;
            done += got;
            ULONG put = 0;
            hr = pstm->Write(buf, got, &put);
            written += put;
            if (FAILED(hr)) break;
            // A target that takes less than offered without reporting an error is treated as full.
            if (put != got) {
                hr = STG_E_MEDIUMFULL;
                break;
            }
        }
        // Both counts are filled in on failure too, so the caller can tell how far the copy came.
        if (pcbRead) pcbRead->QuadPart = done;
        if (pcbWritten) pcbWritten->QuadPart = written;
        return hr;
    }
    // Writes go straight to the buffer, so there is nothing to commit, and Revert undoes nothing.
    STDMETHODIMP Commit(DWORD) override { return S_OK; }
    STDMETHODIMP Revert() override { return S_OK; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG *pstatstg, DWORD grfStatFlag) override
    {
        // The flag for leaving out the name makes no difference here, as no name is ever filled
        // in.
        if (pstatstg == nullptr) return STG_E_INVALIDPOINTER;
        *pstatstg = STATSTG {};
        pstatstg->type = STGTY_STREAM;
        pstatstg->cbSize.QuadPart = m_buffer->Size();
        pstatstg->grfMode = STGM_READWRITE;
        return S_OK;
    }
    STDMETHODIMP Clone(IStream **ppstm) override
    {
        if (ppstm == nullptr) return STG_E_INVALIDPOINTER;
        auto *p = NewObject<HGlobalStream>(m_buffer);
        if (p == nullptr) return E_OUTOFMEMORY;
        // The clone starts where this stream stands now; later moves of one do not affect the
        // other.
        p->m_pos = m_pos;
        *ppstm = p;
        return S_OK;
    }

private:
    std::shared_ptr<HGlobalBuffer> m_buffer;
    ULONGLONG m_pos = 0;
};

// The same buffer as a byte array. It keeps no position: the caller gives an offset with each read
// and write.
class HGlobalLockBytes : public ILockBytes, public ObjectRoot {
public:
    explicit HGlobalLockBytes(std::shared_ptr<HGlobalBuffer> buffer) : m_buffer(std::move(buffer)) {}

    BEGIN_COM_MAP(HGlobalLockBytes)
        COM_INTERFACE_ENTRY_IID(IID_ILockBytes, ILockBytes)
        COM_INTERFACE_ENTRY_FUNC(IID_VnHGlobalBuffer, 0, BufferOfObject<HGlobalLockBytes>)
    END_COM_MAP()

    HGlobalBuffer *Buffer() const { return m_buffer.get(); }
    STDMETHODIMP ReadAt(ULARGE_INTEGER ulOffset, void *pv, ULONG cb, ULONG *pcbRead) override
    {
        if (pv == nullptr && cb != 0) return STG_E_INVALIDPOINTER;
        ULONG n = m_buffer->ReadAt(ulOffset.QuadPart, pv, cb);
        // As with the stream, running into the end is a success with a smaller count.
        if (pcbRead) *pcbRead = n;
        return S_OK;
    }
    STDMETHODIMP WriteAt(ULARGE_INTEGER ulOffset, const void *pv, ULONG cb, ULONG *pcbWritten) override
    {
        if (pcbWritten) *pcbWritten = 0;
        if (pv == nullptr && cb != 0) return STG_E_INVALIDPOINTER;
        HRESULT hr = m_buffer->WriteAt(ulOffset.QuadPart, pv, cb);
        // The count is all or nothing: cb on success, and the zero set above on failure.
        if (SUCCEEDED(hr) && pcbWritten) *pcbWritten = cb;
        return hr;
    }
    // There is no cache between this object and the buffer, so nothing is left to flush.
    STDMETHODIMP Flush() override { return S_OK; }
    STDMETHODIMP SetSize(ULARGE_INTEGER cb) override { return m_buffer->SetSize(cb.QuadPart); }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG *pstatstg, DWORD) override
    {
        if (pstatstg == nullptr) return STG_E_INVALIDPOINTER;
        *pstatstg = STATSTG {};
        pstatstg->type = STGTY_LOCKBYTES;
        pstatstg->cbSize.QuadPart = m_buffer->Size();
        return S_OK;
    }

private:
    std::shared_ptr<HGlobalBuffer> m_buffer;
};

HRESULT MakeBuffer(HGLOBAL hGlobal, BOOL fDeleteOnRelease, std::shared_ptr<HGlobalBuffer> &buffer)
{
    buffer.reset(new (std::nothrow) HGlobalBuffer(hGlobal, fDeleteOnRelease != FALSE));
    // A failed allocation and a buffer that reports itself unusable look the same to the caller.
    if (!buffer || !buffer->IsValid()) return E_OUTOFMEMORY;
    return S_OK;
}

// Finds the memory behind an object made here. Any object that does not answer the private
// identity gives E_INVALIDARG, and the result is cleared before that can happen.
HRESULT BufferOf(IUnknown *pUnk, HGLOBAL *phglobal)
{
    if (phglobal == nullptr) return E_INVALIDARG;
    *phglobal = nullptr;
    if (pUnk == nullptr) return E_INVALIDARG;
    void *pv = nullptr;
    // The pointer returned is borrowed and is no COM interface, so it must not be released.
    if (FAILED(pUnk->QueryInterface(IID_VnHGlobalBuffer, &pv)) || pv == nullptr) return E_INVALIDARG;
    *phglobal = static_cast<HGlobalBuffer *>(pv)->Handle();
    return S_OK;
}

} // namespace
} // namespace oleimpl

using namespace oleimpl;

// The result is cleared first and set only once both the buffer and the stream exist, so a failing
// call leaves null behind.
STDAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, IStream **ppstm)
{
    if (ppstm == nullptr) return E_INVALIDARG;
    *ppstm = nullptr;
    std::shared_ptr<HGlobalBuffer> buffer;
    HRESULT hr = MakeBuffer(hGlobal, fDeleteOnRelease, buffer);
    if (FAILED(hr)) return hr;
    auto *p = NewObject<HGlobalStream>(std::move(buffer));
    if (p == nullptr) return E_OUTOFMEMORY;
    *ppstm = p;
    return S_OK;
}

STDAPI GetHGlobalFromStream(IStream *pstm, HGLOBAL *phglobal) { return BufferOf(pstm, phglobal); }

// Built like CreateStreamOnHGlobal, with the byte array object around the buffer instead of the
// stream.
STDAPI CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, ILockBytes **pplkbyt)
{
    if (pplkbyt == nullptr) return E_INVALIDARG;
    *pplkbyt = nullptr;
    std::shared_ptr<HGlobalBuffer> buffer;
    HRESULT hr = MakeBuffer(hGlobal, fDeleteOnRelease, buffer);
    if (FAILED(hr)) return hr;
    auto *p = NewObject<HGlobalLockBytes>(std::move(buffer));
    if (p == nullptr) return E_OUTOFMEMORY;
    *pplkbyt = p;
    return S_OK;
}

STDAPI GetHGlobalFromILockBytes(ILockBytes *plkbyt, HGLOBAL *phglobal) { return BufferOf(plkbyt, phglobal); }
