/*
 * Decodes little-endian fields of the stream header and finds a type-2 DV description, both
 * straight from the blocks the owning file filled.
 */
#include "readers/avi/AviStream.h"

#include "readers/avi/AviVideoStream.h"

#include <cstring>

namespace QuarnAV {

namespace {

DWORD HeaderValue(const BYTE* header, size_t offset)
{
    // Skips "strh" and its size: offset 20 reads bytes 28 to 31 of the block.
    const BYTE* p = header + 8 + offset;
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

} // namespace

DWORD CAviStream::GetHandler() const
{
    return HeaderValue(m_header, 4);
}

DWORD CAviStream::GetScale() const
{
    return HeaderValue(m_header, 20);
}

DWORD CAviStream::GetRate() const
{
    return HeaderValue(m_header, 24);
}

DWORD CAviStream::GetLength() const
{
    return HeaderValue(m_header, 32);
}

DWORD CAviStream::GetSampleSize() const
{
    return HeaderValue(m_header, 44);
}

const BYTE* CAviVideoStream::GetDVInfo() const
{
    static constexpr BYTE Handler[4] = { 'd', 'v', 's', 'd' };
    // 12 is that 8-byte prefix plus the handler's offset 4; 72 is 40 bytes of bitmap header plus
    // 32 of description.
    if (GetFormatSize() != 72 || std::memcmp(GetHeaderBlock() + 12, Handler, 4) != 0)
        return nullptr;
    return GetFormat() + 40;
}

} // namespace QuarnAV
