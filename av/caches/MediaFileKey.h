// The identity of a media file as the analysis caches store it: a SHA-256
// digest of the file's canonical path, size, last-write time, the stream
// asked for, and its first and last 64 KiB. A cache file is used only while
// its stored key equals the source's current one; a changed file, another
// stream or another file with the same header all give other keys.
#pragma once

#include <afx.h>
#include <windef.h>

#include <map>
#include <mutex>
#include <utility>

namespace QuarnAV {

struct CMediaFileKey
{
    static constexpr DWORD kSize = 32;
    BYTE bytes[kSize] {};

    bool operator==(const CMediaFileKey& other) const;
    bool operator!=(const CMediaFileKey& other) const { return !(*this == other); }
    // The first four bytes, for file names.
    DWORD GetShortHash() const;
};

// False when the file cannot be opened or read, or the hash cannot be made.
bool MakeMediaFileKey(LPCWSTR path, LONG stream, CMediaFileKey& key);

// The size and last-write time of a file; false when it cannot be found.
bool GetFileSizeAndTime(LPCWSTR path, LONGLONG& size, ULONGLONG& written);

// Keys already made, by path and stream, used again only while the file keeps
// the size and time it had when its key was made. Safe across threads.
class CMediaFileKeys
{
public:
    bool Get(LPCWSTR path, LONG stream, CMediaFileKey& key);

private:
    struct CKnownFile
    {
        CMediaFileKey key;
        LONGLONG size;
        ULONGLONG written;
    };
    std::mutex m_lock;
    std::map<std::pair<CString, LONG>, CKnownFile> m_keys;
};

} // namespace QuarnAV
