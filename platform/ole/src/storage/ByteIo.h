// Where compound files are read from and written to: a native file, a
// byte array (ILockBytes) or memory. Internal.
#pragma once
#include <objidl.h>
#include <memory>
#include <string>
#include <vector>

namespace oleimpl {

// An open descriptor, closed with its last owner.
class FileHandle {
public:
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle();
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual ULONGLONG Size() const = 0;
    // Up to cb bytes at offset; fewer only at the end. False on an I/O error.
    virtual bool ReadAt(ULONGLONG offset, void *pv, size_t cb, size_t &cbRead) = 0;
};

std::shared_ptr<ByteSource> MakeFileSource(std::shared_ptr<FileHandle> file);
// Takes a reference on the byte array.
std::shared_ptr<ByteSource> MakeLockBytesSource(ILockBytes *pLockBytes);
std::shared_ptr<ByteSource> MakeMemorySource(std::vector<BYTE> bytes);
std::shared_ptr<ByteSource> MakeMemorySource(const BYTE *p, size_t n);

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // S_OK, STG_E_MEDIUMFULL when the disk is full, else STG_E_WRITEFAULT.
    virtual HRESULT Write(const void *pv, size_t cb) = 0;
    virtual HRESULT Finish() = 0;
};

// Buffered writes to a descriptor (from its current end).
std::unique_ptr<ByteSink> MakeFileSink(int fd);
// Appends to a vector.
std::unique_ptr<ByteSink> MakeMemorySink(std::vector<BYTE> &out);

} // namespace oleimpl
