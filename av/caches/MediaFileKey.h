// The identity of a media file as the analysis caches store it: a SHA-256
// digest of the file's canonical path, size, last-write time, the stream
// asked for, and its first and last 64 KiB. A cache file is used only while
// its stored key equals the source's current one; a changed file, another
// stream or another file with the same header all give other keys.
#pragma once

#include <windef.h>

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

} // namespace QuarnAV
