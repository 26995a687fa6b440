/*
 * Compresses and expands memory blocks in zlib's format. Both directions return a malloc buffer
 * that the caller then owns, or null on failure. The expanded size is not returned by Compress, so
 * the caller has to keep it for Expand.
 */
#include "Common/Compressor.h"

#include <zlib.h>

#include <climits>
#include <cstdlib>

QCCompressor* QCCompressor::Create(int method, int setting)
{
    if (method != MethodDeflate)
        return nullptr;
    // Levels 0 to 9 go to zlib as they are, 0 meaning stored without compression; a setting such
    // as 12 selects the default.
    return new QCCompressor(setting >= 0 && setting <= 9 ? setting : Z_DEFAULT_COMPRESSION);
}

void QCCompressor::Destroy(QCCompressor* pCompressor) { delete pCompressor; }

BYTE* QCCompressor::Expand(const BYTE* pData, size_t dataSize, size_t size) const
{
    // zlib counts the buffers in uInt, so a larger size would be cut by the casts below.
    if (pData == nullptr || size == 0 || dataSize > UINT_MAX || size > UINT_MAX)
        return nullptr;
    auto* pOut = static_cast<BYTE*>(std::malloc(size));
    if (pOut == nullptr)
        return nullptr;
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK) {
        std::free(pOut);
        return nullptr;
    }
    stream.next_in = const_cast<Bytef*>(pData);
    stream.avail_in = static_cast<uInt>(dataSize);
    stream.next_out = pOut;
    stream.avail_out = static_cast<uInt>(size);
    const int result = inflate(&stream, Z_FINISH);
    // Exactly the size: the stream ends where the buffer does.
    const bool whole = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    if (!whole) {
        std::free(pOut);
        return nullptr;
    }
    return pOut;
}

BYTE* QCCompressor::Compress(const BYTE* pData, size_t size, size_t& compressedSize) const
{
    compressedSize = 0;
    if (pData == nullptr || size > UINT_MAX)
        return nullptr;
    uLongf bound = compressBound(static_cast<uLong>(size));
    auto* pOut = static_cast<BYTE*>(std::malloc(bound > 0 ? bound : 1));
    if (pOut == nullptr)
        return nullptr;
    // The variable goes in as the buffer's capacity and comes back as the number of bytes used.
    if (compress2(pOut, &bound, pData, static_cast<uLong>(size), m_level) != Z_OK) {
        std::free(pOut);
        return nullptr;
    }
    compressedSize = bound;
    return pOut;
}
