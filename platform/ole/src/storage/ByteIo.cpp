/*
 * Carries bytes between the storage code and a file, an ILockBytes or memory. Sources read at an
 * absolute offset and keep no position, so one source can serve several readers in any order. They
 * take their size once, when made, and a size that cannot be had counts as 0. Sinks only append;
 * the one for a descriptor holds bytes back in a buffer, so Finish must follow the last Write.
 */
#include "ByteIo.h"
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vnshare.h>

namespace oleimpl {

FileHandle::~FileHandle()
{
    // A negative descriptor stands for no open file. The share is released before the close, since
    // a closed descriptor's number may at once belong to another file.
    if (m_fd < 0) return;
    VnReleaseShare(m_fd);
    close(m_fd);
}

namespace {

class FileSource final : public ByteSource {
public:
    explicit FileSource(std::shared_ptr<FileHandle> file) : m_file(std::move(file))
    {
        struct stat st;
        m_size = fstat(m_file->Fd(), &st) == 0 ? static_cast<ULONGLONG>(st.st_size) : 0;
    }
    ULONGLONG Size() const override { return m_size; }
    bool ReadAt(ULONGLONG offset, void *pv, size_t cb, size_t &cbRead) override
    {
        cbRead = 0;
        auto *p = static_cast<BYTE *>(pv);
        // pread may return less than asked, so the loop goes on until cb bytes are in or a read
        // gives 0, the end of the file. A call interrupted by a signal is tried again.
        while (cbRead < cb) {
            ssize_t n = pread(m_file->Fd(), p + cbRead, cb - cbRead, static_cast<off_t>(offset + cbRead));
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (n == 0) break;
            cbRead += static_cast<size_t>(n);
        }
        return true;
    }

private:
    std::shared_ptr<FileHandle> m_file;
    ULONGLONG m_size;
};

class LockBytesSource final : public ByteSource {
public:
    // The reference taken here is given back in the destructor. STATFLAG_NONAME keeps Stat from
    // allocating a name that would have to be freed.
    explicit LockBytesSource(ILockBytes *p) : m_p(p)
    {
        m_p->AddRef();
        STATSTG st {};
        m_size = SUCCEEDED(m_p->Stat(&st, STATFLAG_NONAME)) ? st.cbSize.QuadPart : 0;
    }
    ~LockBytesSource() override { m_p->Release(); }
    ULONGLONG Size() const override { return m_size; }
    bool ReadAt(ULONGLONG offset, void *pv, size_t cb, size_t &cbRead) override
    {
        cbRead = 0;
        auto *p = static_cast<BYTE *>(pv);
        while (cbRead < cb) {
            // ILockBytes counts in 32-bit ULONGs, so a request is cut into pieces of at most 1
            // GiB: a read of 3 GiB takes at least three calls.
            ULONG want = static_cast<ULONG>(std::min<size_t>(cb - cbRead, 1u << 30));
            ULONG got = 0;
            ULARGE_INTEGER at;
            at.QuadPart = offset + cbRead;
            if (FAILED(m_p->ReadAt(at, p + cbRead, want, &got))) return false;
            if (got == 0) break;
            cbRead += got;
        }
        return true;
    }

private:
    ILockBytes *m_p;
    ULONGLONG m_size;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}
    ULONGLONG Size() const override { return m_bytes.size(); }
    bool ReadAt(ULONGLONG offset, void *pv, size_t cb, size_t &cbRead) override
    {
        cbRead = 0;
        // Leaving here also keeps the subtraction below from wrapping. With 100 bytes held, a read
        // of 64 at offset 90 gives 10.
        if (offset >= m_bytes.size()) return true;
        cbRead = static_cast<size_t>(std::min<ULONGLONG>(cb, m_bytes.size() - offset));
        memcpy(pv, m_bytes.data() + offset, cbRead);
        return true;
    }

private:
    std::vector<BYTE> m_bytes;
};

class FileSink final : public ByteSink {
public:
    // The descriptor is borrowed and is not closed here.
    explicit FileSink(int fd) : m_fd(fd) { m_buffer.reserve(kBufferSize); }
    HRESULT Write(const void *pv, size_t cb) override
    {
        auto *p = static_cast<const BYTE *>(pv);
        while (cb > 0) {
            // Room is left on each pass, because a full buffer is drained before the loop goes on.
            // Writing 1.5 MiB into an empty buffer drains once at 1 MiB and leaves 512 KiB waiting
            // for Finish.
            size_t take = std::min(cb, kBufferSize - m_buffer.size());
            m_buffer.insert(m_buffer.end(), p, p + take);
            p += take;
            cb -= take;
            if (m_buffer.size() == kBufferSize) {
                HRESULT hr = Drain();
                if (FAILED(hr)) return hr;
            }
        }
        return S_OK;
    }
    HRESULT Finish() override { return Drain(); }

private:
    static constexpr size_t kBufferSize = 1 << 20;

    HRESULT Drain()
    {
        size_t done = 0;
        // write may take only part of the bytes, so done marks where the next call goes on. The
        // buffer is emptied only once all of it is out.
        while (done < m_buffer.size()) {
            ssize_t n = write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
            }
            done += static_cast<size_t>(n);
        }
        m_buffer.clear();
        return S_OK;
    }

    int m_fd;
    std::vector<BYTE> m_buffer;
};

class MemorySink final : public ByteSink {
public:
    // Keeps a reference to the caller's vector, which must outlive the sink.
    explicit MemorySink(std::vector<BYTE> &out) : m_out(out) {}
    HRESULT Write(const void *pv, size_t cb) override
    {
        try {
            m_out.insert(m_out.end(), static_cast<const BYTE *>(pv), static_cast<const BYTE *>(pv) + cb);
        } catch (const std::bad_alloc &) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        return S_OK;
    }
    HRESULT Finish() override { return S_OK; }

private:
    std::vector<BYTE> &m_out;
};

} // namespace

std::shared_ptr<ByteSource> MakeFileSource(std::shared_ptr<FileHandle> file) { return std::make_shared<FileSource>(std::move(file)); }
std::shared_ptr<ByteSource> MakeLockBytesSource(ILockBytes *pLockBytes) { return std::make_shared<LockBytesSource>(pLockBytes); }
std::shared_ptr<ByteSource> MakeMemorySource(std::vector<BYTE> bytes) { return std::make_shared<MemorySource>(std::move(bytes)); }
// The bytes are copied, so the caller may free p afterwards.
std::shared_ptr<ByteSource> MakeMemorySource(const BYTE *p, size_t n) { return MakeMemorySource(std::vector<BYTE>(p, p + n)); }
std::unique_ptr<ByteSink> MakeFileSink(int fd) { return std::make_unique<FileSink>(fd); }
std::unique_ptr<ByteSink> MakeMemorySink(std::vector<BYTE> &out) { return std::make_unique<MemorySink>(out); }

} // namespace oleimpl
