// Little-endian numbers in the analysis caches' files, whatever the host.
#pragma once

#include <windef.h>

namespace QuarnAV::CacheFileBytes {

// Shifting fixes the order on any host: 0x01020304 is stored as 04 03 02 01.
inline void Put32(BYTE* at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = BYTE(value >> (8 * i));
}

inline DWORD Get32(const BYTE* at)
{
    // Widening comes before shifting, so a high top byte cannot reach an int's sign bit.
    return DWORD(at[0]) | DWORD(at[1]) << 8 | DWORD(at[2]) << 16 | DWORD(at[3]) << 24;
}

inline void Put64(BYTE* at, LONGLONG value)
{
    for (int i = 0; i < 8; ++i)
        at[i] = BYTE(ULONGLONG(value) >> (8 * i));
}

inline LONGLONG Get64(const BYTE* at)
{
    ULONGLONG value = 0;
    // Starts at the top byte, leaving at[0] lowest.
    for (int i = 7; i >= 0; --i)
        value = value << 8 | at[i];
    return LONGLONG(value);
}

} // namespace QuarnAV::CacheFileBytes
