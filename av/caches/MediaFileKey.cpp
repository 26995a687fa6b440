/*
 * Hashes media files into SHA-256 keys and remembers the keys made. MakeMediaFileKey feeds a
 * CSha256 the full path, size, write time, stream number and both ends of the file; their order
 * and widths shape the digest, so changing either makes stored keys stop matching.
 * CMediaFileKeys::Get compares the file's present size and time with those remembered and hashes
 * only when they differ or nothing is known. Its map is shared under m_lock, which is free while a
 * file is hashed.
 */
#include "caches/MediaFileKey.h"

#include <wincrypt.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace QuarnAV {

namespace {

constexpr size_t kEndBytes = 64 * 1024;

// A hash object over the platform's calls, destroyed with its scope.
class CSha256
{
public:
    CSha256()
    {
        m_ok = CryptAcquireContext(&m_provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)
            && CryptCreateHash(m_provider, CALG_SHA_256, 0, 0, &m_hash);
    }
    ~CSha256()
    {
        if (m_hash)
            CryptDestroyHash(m_hash);
        if (m_provider)
            CryptReleaseContext(m_provider, 0);
    }
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    void Add(const void* data, size_t size)
    {
        // One failed step leaves m_ok false for good, so later calls do nothing and only Finish
        // needs checking.
        m_ok = m_ok && CryptHashData(m_hash, static_cast<const BYTE*>(data), DWORD(size), 0);
    }
    template <class T>
    void AddValue(T value)
    {
        Add(&value, sizeof(value));
    }
    bool Finish(CMediaFileKey& key)
    {
        // Goes in as the room in key.bytes and comes back as the bytes written, which must be the
        // full 32.
        DWORD size = CMediaFileKey::kSize;
        return m_ok && CryptGetHashParam(m_hash, HP_HASHVAL, key.bytes, &size, 0) && size == CMediaFileKey::kSize;
    }

private:
    HCRYPTPROV m_provider { 0 };
    HCRYPTHASH m_hash { 0 };
    bool m_ok { false };
};

// Reads the bytes at the offset; false unless all of them were read.
bool ReadAt(HANDLE file, std::vector<BYTE>& bytes, LONGLONG offset)
{
    LARGE_INTEGER at;
    at.QuadPart = offset;
    if (!::SetFilePointerEx(file, at, nullptr, FILE_BEGIN))
        return false;
    size_t got = 0;
    // ReadFile may return fewer bytes than asked, so the loop goes on; 0 bytes means the file
    // ended early. An empty vector succeeds at once.
    while (got < bytes.size()) {
        DWORD read = 0;
        if (!::ReadFile(file, bytes.data() + got, DWORD(bytes.size() - got), &read, nullptr) || read == 0)
            return false;
        got += read;
    }
    return true;
}

} // namespace

bool CMediaFileKey::operator==(const CMediaFileKey& other) const
{
    return std::memcmp(bytes, other.bytes, kSize) == 0;
}

DWORD CMediaFileKey::GetShortHash() const
{
    // First byte highest: the bytes 12 34 56 78 in hex give 0x12345678.
    return DWORD(bytes[0]) << 24 | DWORD(bytes[1]) << 16 | DWORD(bytes[2]) << 8 | DWORD(bytes[3]);
}

bool MakeMediaFileKey(LPCWSTR path, LONG stream, CMediaFileKey& key)
{
    if (!path || !*path)
        return false;
    WCHAR full[MAX_PATH * 4];
    // On success the result leaves out the terminating null; when the buffer is too small it is
    // the size needed, hence the test for >= below.
    const DWORD length = ::GetFullPathNameW(path, DWORD(std::size(full)), full, nullptr);
    if (length == 0 || length >= std::size(full))
        return false;
    const HANDLE file = ::CreateFileW(full, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size {};
    FILETIME written {};
    bool ok = ::GetFileSizeEx(file, &size) && ::GetFileTime(file, nullptr, nullptr, &written) && size.QuadPart >= 0;
    CSha256 sha;
    if (ok) {
        // Each part with its length first where it varies, so no two inputs
        // run together.
        sha.AddValue(uint64_t(length));
        sha.Add(full, size_t(length) * sizeof(WCHAR));
        sha.AddValue(int64_t(size.QuadPart));
        sha.AddValue(uint32_t(written.dwLowDateTime));
        sha.AddValue(uint32_t(written.dwHighDateTime));
        sha.AddValue(int32_t(stream));
        const LONGLONG bytes = size.QuadPart;
        // A file of 102400 bytes gives its first 65536 bytes and then the last 65536 from offset
        // 36864, so the two overlap; up to 64 KiB both parts are the whole file.
        std::vector<BYTE> first(size_t(std::min<LONGLONG>(bytes, LONGLONG(kEndBytes))));
        ok = ReadAt(file, first, 0);
        sha.Add(first.data(), first.size());
        std::vector<BYTE> last(first.size());
        ok = ok && ReadAt(file, last, bytes - LONGLONG(last.size()));
        sha.Add(last.data(), last.size());
    }
    ::CloseHandle(file);
    return ok && sha.Finish(key);
}

bool GetFileSizeAndTime(LPCWSTR path, LONGLONG& size, ULONGLONG& written)
{
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!path || !::GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return false;
    size = LONGLONG(ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
    written = ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    return true;
}

bool CMediaFileKeys::Get(LPCWSTR mediaPath, LONG stream, CMediaFileKey& key)
{
    if (!mediaPath)
        return false;
    const CString path(mediaPath);
    LONGLONG size = 0;
    ULONGLONG written = 0;
    // Taken before hashing: if the file changes meanwhile, the old values are stored and the next
    // call hashes again.
    if (!GetFileSizeAndTime(path, size, written))
        return false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_keys.find({ path, stream });
        if (it != m_keys.end() && it->second.size == size && it->second.written == written) {
            key = it->second.key;
            return true;
        }
    }
    if (!MakeMediaFileKey(path, stream, key))
        return false;
    // Two threads may have hashed the same file at once; the later one overwrites the entry.
    std::lock_guard<std::mutex> lock(m_lock);
    m_keys[{ path, stream }] = { key, size, written };
    return true;
}

} // namespace QuarnAV
